// Kept folder listings: the layer's own changes and changes from outside show at once,
// aliases stay, and a folder is not read again for every call.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <set>

#include "dos_fixture.h"
#include "pc/dos/dos_state.h"

namespace {

class DirCache : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    make_dir("c/D");
    make_file("c/D/20240130.frq", std::string(6, 'x'));
    make_file("c/D/Long Report One.txt", "1");
  }

  std::set<std::string> names(const char* pattern) {
    std::set<std::string> out;
    dos::FindData fd;
    if (dos::dos_find_first(pattern, 0x37, &fd) != 0) return out;
    do out.insert(fd.name); while (dos::dos_find_next(&fd) == 0);
    return out;
  }
  bool opens(const char* path) {
    int h = dos::dos_open(path, dos::OPEN_READ);
    if (h >= 0) dos::dos_close(h);
    return h >= 0;
  }
  // Whether the kernel reports this folder's changes; where it does not, listings are
  // read again while a folder is young, which the results must not show either.
  bool watched(const std::string& rel) {
    auto it = dos::dos_state().dirs.dirs.find(host(rel));
    return it != dos::dos_state().dirs.dirs.end() && it->second.watch >= 0;
  }
  uint64_t readings() const { return dos::dos_state().dirs.readings; }
};

TEST_F(DirCache, OwnChangesShowAtOnce) {
  ASSERT_EQ(names("C:\\D\\*.*"), (std::set<std::string>{".", "..", "20240130.FRQ", "LONGRE~1.TXT"}));
  int h = dos::dos_create("C:\\D\\20240130.DBF", 0);
  ASSERT_GE(h, 5);
  dos::dos_close(h);
  ASSERT_EQ(dos::dos_rename("C:\\D\\LONGRE~1.TXT", "C:\\D\\Long Report Two.txt"), 0);
  EXPECT_EQ(names("C:\\D\\*.*"), (std::set<std::string>{".", "..", "20240130.FRQ", "20240130.DBF", "LONGRE~1.TXT"}));
  EXPECT_TRUE(opens("C:\\D\\Long Report Two.txt"));
  EXPECT_FALSE(opens("C:\\D\\Long Report One.txt"));
  ASSERT_EQ(dos::dos_delete("C:\\D\\20240130.DBF"), 0);
  EXPECT_FALSE(opens("C:\\D\\20240130.DBF"));
  EXPECT_EQ(names("C:\\D\\*.DBF"), std::set<std::string>{});
}

TEST_F(DirCache, ChangesFromOutsideShowAtOnce) {
  ASSERT_EQ(names("C:\\D\\*.FRQ"), std::set<std::string>{"20240130.FRQ"});
  ASSERT_TRUE(opens("C:\\D\\LONGRE~1.TXT"));
  // The recorder starts the next day; a program renames and removes files.
  make_file("c/D/20240131.frq", "");
  make_file("c/D/Long Report Alpha.txt", "a");  // sorts before the one that has ~1
  ASSERT_EQ(std::rename(host("c/D/20240130.frq").c_str(), host("c/D/20240129.frq").c_str()), 0);
  make_dir("c/D/SUB");
  EXPECT_EQ(names("C:\\D\\*.FRQ"), (std::set<std::string>{"20240129.FRQ", "20240131.FRQ"}));
  EXPECT_TRUE(opens("C:\\D\\20240131.FRQ"));
  EXPECT_FALSE(opens("C:\\D\\20240130.FRQ"));
  EXPECT_TRUE(opens("C:\\D\\LONGRE~2.TXT"));  // the newcomer's alias...
  std::string h;
  ASSERT_TRUE(dos::dos_host_path("C:\\D\\LONGRE~1.TXT", &h));
  EXPECT_EQ(h, host("c/D/Long Report One.txt"));  // ...and the old name's stays
  EXPECT_EQ(names("C:\\D\\SUB"), std::set<std::string>{"SUB"});
  // A file that became a folder under the same name, and a folder put in another's place.
  ASSERT_EQ(std::remove(host("c/D/20240131.frq").c_str()), 0);
  make_dir("c/D/20240131.frq");
  EXPECT_FALSE(opens("C:\\D\\20240131.FRQ"));
  EXPECT_EQ(dos::dos_error(), dos::ERR_ACCESS_DENIED);
  ASSERT_EQ(std::rename(host("c/D").c_str(), host("c/old").c_str()), 0);
  make_dir("c/D");
  make_file("c/D/20250101.frq", "");
  EXPECT_EQ(names("C:\\D\\*.FRQ"), std::set<std::string>{"20250101.FRQ"});
  // A folder removed and made again (it may get the old one's inode number) is new too.
  bool wasWatched = watched("c/D");
  ASSERT_EQ(std::remove(host("c/D/20250101.frq").c_str()), 0);
  ASSERT_EQ(rmdir(host("c/D").c_str()), 0);
  make_dir("c/D");
  make_file("c/D/20260101.frq", "");
  EXPECT_EQ(names("C:\\D\\*.FRQ"), std::set<std::string>{"20260101.FRQ"});
  EXPECT_EQ(watched("c/D"), wasWatched);
}

// The converter's pattern: one search, then for every day file an open of it and a
// table created beside it, while the recorder appends to today's file.
TEST_F(DirCache, ConvertingAFolderReadsItOnce) {
  for (int day = 1; day <= 40; ++day) make_file("c/D/2023" + std::to_string(1100 + day) + ".frq", "");
  ASSERT_FALSE(names("C:\\D\\*.FRQ").empty());
  if (!watched("c/D")) GTEST_SKIP() << "the kernel does not report changes of this folder";
  uint64_t before = readings();
  for (int day = 1; day <= 40; ++day) {
    std::string name = "C:\\D\\2023" + std::to_string(1100 + day);
    ASSERT_TRUE(opens((name + ".FRQ").c_str())) << name;
    int h = dos::dos_create((name + ".DBF").c_str(), 0);
    ASSERT_GE(h, 5) << name;
    dos::dos_close(h);
    std::FILE* f = std::fopen(host("c/D/20240130.frq").c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("recent", f);
    std::fclose(f);
  }
  EXPECT_EQ(names("C:\\D\\*.DBF").size(), 40u);
  EXPECT_EQ(readings(), before);
}

}  // namespace
