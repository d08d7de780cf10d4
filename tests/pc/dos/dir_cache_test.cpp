// Kept folder listings: the layer's own changes and changes from outside show at once,
// aliases stay, and a folder is not read again for every call.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <set>

#include "dos_fixture.h"
#include "pc/dos/dos_state.h"

namespace {

// Run with the kernel's change events and without them, as on a network drive.
class DirCache : public DosTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    if (!GetParam()) dos::dos_state().dirs.eventsTried = true;  // no inotify instance
    make_dir("c/D");
    make_file("c/D/20240130.frq", std::string(6, 'x'));
    make_file("c/D/Long Report One.txt", "1");
  }

  std::set<std::string> names(const char* pattern) {
    std::set<std::string> out;
    dos::FindData fd;
    if (dos::dos_find_first(pattern, 0x37, &fd) != 0) return out;
    do out.insert(fd.name);
    while (dos::dos_find_next(&fd) == 0);
    return out;
  }
  bool opens(const char* path) {
    int h = dos::dos_open(path, dos::OPEN_READ);
    if (h >= 0) dos::dos_close(h);
    return h >= 0;
  }
  // Whether the kernel reports this folder's changes.
  bool watched(const std::string& rel) {
    auto it = dos::dos_state().dirs.dirs.find(host(rel));
    return it != dos::dos_state().dirs.dirs.end() && it->second.watch >= 0;
  }
  uint64_t readings() const { return dos::dos_state().dirs.readings; }
};

TEST_P(DirCache, OwnChangesShowAtOnce) {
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

TEST_P(DirCache, ChangesFromOutsideShowAtOnce) {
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
TEST_P(DirCache, ConvertingAFolderReadsItOnce) {
  for (int day = 1; day <= 40; ++day) make_file("c/D/2023" + std::to_string(1100 + day) + ".frq", "");
  // The drive's folder has not changed for a while, as in an installation.
  const timespec longAgo[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, host("c").c_str(), longAgo, 0), 0);
  ASSERT_FALSE(names("C:\\D\\*.FRQ").empty());
  if (GetParam() && !watched("c/D")) GTEST_SKIP() << "the kernel does not report changes of this folder";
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
  // Unwatched, the first lookups in the young folder read it again (a reading of a young
  // folder may miss a change in the same tick); from the first table on, the layer's own
  // changes are taken in without a reading. Nothing grows with the number of files.
  EXPECT_LE(readings() - before, GetParam() ? 0u : 2u);
  EXPECT_EQ(names("C:\\D\\*.DBF").size(), 40u);
}

// A folder only walked through is not watched (each watch makes every program's end wait
// for the kernel); its lookups follow changes from outside all the same, also while its
// time stamp is young, and the layer's own change does not hide one made from outside.
TEST_P(DirCache, WalkedFoldersFollowChangesUnwatched) {
  make_file("c/D/keep.txt", "k");
  const std::string keep = host("c/D/keep.txt");
  ASSERT_TRUE(opens(keep.c_str()));
  ASSERT_TRUE(opens("C:\\D\\20240130.FRQ"));
  EXPECT_FALSE(watched("c"));
  EXPECT_FALSE(watched("c/D"));

  ASSERT_EQ(std::remove(keep.c_str()), 0);
  EXPECT_FALSE(opens(keep.c_str()));
  EXPECT_FALSE(opens("C:\\D\\KEEP.TXT"));
  make_file("c/D/keep.txt", "k");
  EXPECT_TRUE(opens(keep.c_str()));
  ASSERT_EQ(std::remove(keep.c_str()), 0);
  make_dir("c/D/keep.txt");
  EXPECT_FALSE(opens(keep.c_str()));
  EXPECT_EQ(dos::dos_error(), dos::ERR_ACCESS_DENIED);

  // A name that comes from outside while the layer removes another one.
  make_file("c/D/gone.txt", "g");
  ASSERT_TRUE(opens(host("c/D/gone.txt").c_str()));
  make_file("c/D/new.txt", "n");
  ASSERT_EQ(dos::dos_delete(host("c/D/gone.txt").c_str()), 0);
  EXPECT_TRUE(opens("C:\\D\\NEW.TXT"));
  EXPECT_FALSE(opens("C:\\D\\GONE.TXT"));

  // Listed, the folder is watched from then on; the folders above it stay unwatched.
  EXPECT_EQ(names("C:\\D\\*.TXT"), (std::set<std::string>{"KEEP.TXT", "LONGRE~1.TXT", "NEW.TXT"}));
  EXPECT_FALSE(watched("c"));
  if (GetParam()) { EXPECT_TRUE(watched("c/D")); }
}

INSTANTIATE_TEST_SUITE_P(Events, DirCache, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Watched" : "Unwatched"; });

}  // namespace
