// The picker's listing: entry lines, the whole array below 3250 entries, the page cache beyond.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "tests/textui/file_picker_fixture.h"
#include "textui/file_picker_entries.h"
#include "textui/pick_list.h"

namespace {

using S = FilePickerTest::Step;

uint16_t dos_date(int year, int month, int day) { return uint16_t((year - 1980) << 9 | month << 5 | day); }

FileEntry entry(uint8_t attr, const char* name, uint32_t size = 0, uint16_t date = 0) {
  FileEntry e{};
  e.attr = attr;
  std::snprintf(e.name, sizeof e.name, "%s", name);
  e.size = size;
  e.date = date;
  return e;
}

TEST(FilePickerEntryText, Lines) {
  struct Case {
    FileEntry e;
    std::string line;
  } cases[] = {
      {entry(0x10, "OLD"), " OLD\\"},
      {entry(0x10, ".."), " ..\\"},
      {entry(0x20, "20261221.frq", 86400, dos_date(2026, 12, 21)), " 20261221 .frq     86400  21.12.26"},
      // No extension, 0 bytes, hidden: the mark in the ninth name column.
      {entry(0x02, "secret", 0, dos_date(1980, 1, 1)), " secret  \xB0" + std::string(13, ' ') + "0  01.01.80"},
      // A system file of the largest size: the digits fill the extension's columns.
      {entry(0x04, "io.sys", 4294967295u, dos_date(2107, 12, 31)), " io      \xB0.sys4294967295  31.12.07"},
      {entry(0x21, "a.b", 7, dos_date(1999, 9, 9)), " a        .b" + std::string(11, ' ') + "7  09.09.99"},
  };
  for (const Case& c : cases) {
    char out[ITEM_TEXT_SIZE];
    std::memset(out, 'z', sizeof out);
    picker_entry_text(c.e, out);
    EXPECT_EQ(std::string(out), c.line) << c.e.name;
  }
}

// D:\BIG: 3248 *.dat, one *.daz and 51 *.txt files, 3300 in all.
class PickerBigFolderTest : public FilePickerTest {
 protected:
  static constexpr int DAT_FILES = 3248, TXT_FILES = 51;
  void SetUp() override {
    FilePickerTest::SetUp();
    make_dir("volume_label1/big");
    char name[64];
    for (int i = 0; i < DAT_FILES; ++i) {
      std::snprintf(name, sizeof name, "volume_label1/big/f%07d.dat", i);
      make_file(name);
    }
    for (int i = 0; i < TXT_FILES; ++i) {
      std::snprintf(name, sizeof name, "volume_label1/big/t%07d.txt", i);
      make_file(name);
    }
    make_file("volume_label1/big/extra.daz");
  }
  // The names of the numbering: ".." and the matching files as the search finds them.
  static std::vector<std::string> search_order(const char* mask) {
    std::vector<std::string> names{".."};
    dos::FindData fd;
    std::string pattern = std::string("D:\\BIG\\") + mask;
    for (int r = dos::dos_find_first(pattern.c_str(), 0x27, &fd); r == 0; r = dos::dos_find_next(&fd)) {
      std::string n = fd.name;
      for (char& ch : n) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      names.push_back(n);
    }
    return names;
  }
};

TEST_F(PickerBigFolderTest, ArrayBelowTheLimitPageCacheFromIt) {
  struct Case {
    const char* mask;
    int count;
    bool array;
  } cases[] = {{"*.dat", 3249, true}, {"*.da?", 3250, false}, {"*.*", 3301, false}};
  for (const Case& c : cases) {
    PickerListing l;
    std::snprintf(l.dir, sizeof l.dir, "D:\\BIG");
    std::snprintf(l.mask, sizeof l.mask, "%s", c.mask);
    l.sortOrder = 0;
    int remembered = 0, maskIndex = 0;
    ASSERT_TRUE(picker_count(&l, "", &remembered, &maskIndex)) << c.mask;
    EXPECT_FALSE(l.isRoot);
    ASSERT_EQ(l.count, c.count) << c.mask;
    picker_load(&l);
    EXPECT_EQ(l.entries != nullptr, c.array) << c.mask;
    std::vector<std::string> expected = search_order(c.mask);
    ASSERT_EQ(expected.size(), size_t(c.count));
    // The array is sorted; the page cache keeps the order of the searches.
    if (c.array) std::sort(expected.begin() + 1, expected.end());
    const int probes[] = {0, 63, 64, c.count - 1, 2};  // page edges, forwards and back
    for (int i : probes) {
      const FileEntry* e = picker_entry(&l, i);
      ASSERT_NE(e, nullptr) << c.mask << " " << i;
      EXPECT_EQ(e->name, expected[size_t(i)]) << c.mask << " " << i;
    }
    EXPECT_EQ(picker_entry(&l, c.count), nullptr);
    EXPECT_EQ(picker_entry(&l, -1), nullptr);
    picker_free(&l);
  }
}

TEST_F(PickerBigFolderTest, PickingFromThePageCache) {
  std::vector<std::string> order = search_order("*.*");
  ASSERT_EQ(order.size(), 3301u);
  play({KEY_ENTER, KEY_ENTER, KEY_END, KEY_UP, S::shot(), KEY_ENTER});
  Outcome o = run("D:\\BIG\\", "*.*", 1);
  EXPECT_EQ(o.buffer, "D:\\BIG\\" + order[3299]);
  EXPECT_EQ(o.result, int(o.buffer.size()));
  // The highlighted row, next to the bottom of the 19 rows, shows the same entry.
  ASSERT_EQ(shots_.size(), 1u);
  std::string base = order[3299].substr(0, order[3299].find('.'));
  EXPECT_EQ(shot_bytes(0, LIST_ROW + 17, LIST_COL + 1, int(base.size())), base);
  EXPECT_EQ(shot_at(0, LIST_ROW + 17, LIST_COL), 0x1E);
}

}  // namespace
