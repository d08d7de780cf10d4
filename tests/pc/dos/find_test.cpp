// Find first / find next: wildcards, attribute filter, aliases, volume label, snapshots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "dos_fixture.h"
#include "pc/dos/dos_state.h"

namespace {

class Find : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    make_dir("c/D");
    make_file("c/D/20240131.frq", std::string(12, 'x'));
    make_file("c/D/20240201.FRQ", "");
    make_file("c/D/20231231.frq", "");
    make_file("c/D/2024", "");
    make_file("c/D/.hidden.frq", "");
    make_file("c/D/Long Name Here.frq", "");
    make_dir("c/D/SUB");
  }

  std::set<std::string> names(const char* pattern, uint16_t attr) {
    std::set<std::string> out;
    dos::FindData fd;
    if (dos::dos_find_first(pattern, attr, &fd) != 0) return out;
    do out.insert(fd.name);
    while (dos::dos_find_next(&fd) == 0);
    EXPECT_EQ(dos::dos_error(), dos::ERR_NO_MORE_FILES);
    return out;
  }
};

using Names = std::set<std::string>;

TEST_F(Find, PatternsAndAttributes) {
  EXPECT_EQ(names("C:\\D\\*.FRQ", 0x27),
            (Names{"20240131.FRQ", "20240201.FRQ", "20231231.FRQ", "HIDDEN~1.FRQ", "LONGNA~1.FRQ"}));
  EXPECT_EQ(names("C:\\D\\*.FRQ", 0), (Names{"20240131.FRQ", "20240201.FRQ", "20231231.FRQ", "LONGNA~1.FRQ"}));
  EXPECT_EQ(names("C:\\D\\2024*", 0), (Names{"2024"}));  // DOS: no extension pattern
  EXPECT_EQ(names("C:\\D\\2024*.FRQ", 0), (Names{"20240131.FRQ", "20240201.FRQ"}));
  EXPECT_EQ(names("C:\\D\\*.*", 0x37), (Names{".", "..", "20240131.FRQ", "20240201.FRQ", "20231231.FRQ", "2024",
                                              "HIDDEN~1.FRQ", "LONGNA~1.FRQ", "SUB"}));
  EXPECT_EQ(names("C:\\*.*", 0x10), (Names{"D"}));  // no '.' and '..' in a root
  EXPECT_EQ(names(host("c/D/2024*.frq").c_str(), 0), (Names{"20240131.FRQ", "20240201.FRQ"}));
}

TEST_F(Find, EntryDetails) {
  dos::FindData fd;
  ASSERT_EQ(dos::dos_find_first("C:\\D\\20240131.FRQ", 0, &fd), 0);
  EXPECT_STREQ(fd.name, "20240131.FRQ");
  EXPECT_EQ(fd.size, 12u);
  EXPECT_EQ(fd.attr, dos::ATTR_ARCHIVE);
  EXPECT_GE(fd.date >> 9, 2024 - 1980);
  ASSERT_EQ(dos::dos_find_first("C:\\D\\SUB", 0x10, &fd), 0);
  EXPECT_EQ(fd.attr, dos::ATTR_DIRECTORY);
  chmod(host("c/D/2024").c_str(), 0444);
  ASSERT_EQ(dos::dos_find_first("C:\\D\\2024", 0, &fd), 0);
  EXPECT_EQ(fd.attr, dos::ATTR_ARCHIVE | dos::ATTR_READONLY);
  ASSERT_EQ(dos::dos_find_first("C:\\D\\.HIDDEN.FRQ", 0x02, &fd), -1);  // the host name is no DOS name...
  ASSERT_EQ(dos::dos_find_first("C:\\D\\HIDDEN~1.FRQ", 0x02, &fd), 0);  // ...the alias is
  EXPECT_EQ(fd.attr & dos::ATTR_HIDDEN, dos::ATTR_HIDDEN);
}

TEST_F(Find, ErrorCodes) {
  dos::FindData fd;
  EXPECT_EQ(dos::dos_find_first("C:\\D\\*.XYZ", 0, &fd), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_FILE_NOT_FOUND);
  EXPECT_EQ(dos::dos_find_first("C:\\NODIR\\*.*", 0, &fd), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_PATH_NOT_FOUND);
  dos::FindData stale;
  stale.searchId = 12345;
  EXPECT_EQ(dos::dos_find_next(&stale), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_NO_MORE_FILES);
}

TEST_F(Find, ASearchIsASnapshot) {
  dos::FindData fd;
  ASSERT_EQ(dos::dos_find_first("C:\\D\\2024*.FRQ", 0, &fd), 0);
  make_file("c/D/20240301.frq", "");
  std::remove(host("c/D/20240201.FRQ").c_str());
  std::remove(host("c/D/20240131.frq").c_str());
  int more = 0;
  while (dos::dos_find_next(&fd) == 0) ++more;
  EXPECT_EQ(more, 1);  // both first-seen files, nothing new
  // Two searches at once keep their own places.
  dos::FindData a, b;
  ASSERT_EQ(dos::dos_find_first("C:\\D\\*.FRQ", 0, &a), 0);
  ASSERT_EQ(dos::dos_find_first("C:\\D\\*.FRQ", 0, &b), 0);
  EXPECT_EQ(dos::dos_find_next(&a), 0);
  EXPECT_STREQ(a.name, [&] {
    dos::dos_find_next(&b);
    return b.name;
  }());
}

TEST_F(Find, SearchesLeaveNothingBehind) {
  const auto live = [] { return dos::dos_state().searches.size(); };
  dos::FindData fd;
  // A record reused for a new search, as a list read page by page does, ends the old one.
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(dos::dos_find_first("C:\\D\\*.FRQ", 0x27, &fd), 0);
    ASSERT_EQ(dos::dos_find_next(&fd), 0);
  }
  EXPECT_EQ(live(), 1u);
  std::set<std::string> seen{fd.name};
  while (dos::dos_find_next(&fd) == 0) seen.insert(fd.name);
  EXPECT_EQ(seen.size(), 4u);  // the last search went on to its end untouched
  EXPECT_EQ(live(), 0u);       // and is gone with its last entry
  EXPECT_EQ(dos::dos_find_next(&fd), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_NO_MORE_FILES);
  // A single match keeps nothing and still ends with 18.
  ASSERT_EQ(dos::dos_find_first("C:\\D\\20240131.FRQ", 0, &fd), 0);
  EXPECT_EQ(live(), 0u);
  EXPECT_EQ(dos::dos_find_next(&fd), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_NO_MORE_FILES);
}

TEST_F(Find, VolumeLabelAlone) {
  dos::FindData fd;
  ASSERT_EQ(dos::dos_find_first("C:\\*.*", dos::ATTR_VOLUME, &fd), 0);
  EXPECT_STREQ(fd.name, "C");  // the drive folder is named "c"
  EXPECT_EQ(fd.attr, dos::ATTR_VOLUME);
  EXPECT_EQ(dos::dos_find_next(&fd), -1);
  pc::PlatformConfig cfg = cfg_;
  make_dir("TirvaDataDisk");
  cfg.drives.push_back({'E', root_ + "/TirvaDataDisk", false, false});
  configure(cfg);
  ASSERT_EQ(dos::dos_find_first("E:*.*", dos::ATTR_VOLUME, &fd), 0);
  EXPECT_STREQ(fd.name, "TIRVADAT.ADI");
}

}  // namespace
