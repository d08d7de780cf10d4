// Path resolution against the drive table: current directories, case, aliases, host paths.
#include <gtest/gtest.h>

#include "dos_fixture.h"
#include "pc/cp866.h"

namespace {

// Checks the translation between DOS paths and host paths in both directions. SetUp builds a small
// tree on drives C and A with lower-case, long and spaced names, and each test asks for one place
// under several spellings. The current drive and directories are shared state of the DOS layer, so
// tests that depend on a particular one set it up first with dos_chdir, configure or dos_reset.
class Resolve : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    make_dir("c/LOG");
    make_dir("c/LOG/d");
    make_file("c/LOG/d/20240131.frq", "x");
    make_dir("c/My Data");
    make_file("c/My Data/Report for March.txt", "r");
    make_file("a/FLOPPY.TXT", "f");
  }
};

TEST_F(Resolve, MapsDosPathsToHostFiles) {
  ASSERT_EQ(dos::dos_chdir("C:\\LOG"), 0);
  struct Case {
    const char* dos;
    const char* host;
  };
  // A leading backslash starts at the root even though C:\LOG is current, while "..\LOG\D\..\D"
  // climbs from LOG to the root, enters LOG\D, steps back and enters D again.
  const Case cases[] = {
      {"C:\\LOG\\D\\20240131.FRQ", "c/LOG/d/20240131.frq"},
      {"c:\\log\\d\\20240131.frq", "c/LOG/d/20240131.frq"},  // case-insensitive per component
      {"D\\20240131.FRQ", "c/LOG/d/20240131.frq"},           // relative to C:\LOG
      {"C:D\\20240131.FRQ", "c/LOG/d/20240131.frq"},         // drive-relative
      {"..\\LOG\\D\\..\\D\\20240131.FRQ", "c/LOG/d/20240131.frq"},
      {"C:\\..\\..\\LOG", "c/LOG"},                                             // '..' never leaves the root
      {"\\MYDATA~1\\REPORT~1.TXT", "c/My Data/Report for March.txt"},           // aliases
      {"C:\\My Data\\Report for March.txt", "c/My Data/Report for March.txt"},  // whole host names
      {"A:\\floppy.txt", "a/FLOPPY.TXT"},
      {"C:\\LOG\\d\\NEW.DBF", "c/LOG/d/NEW.DBF"},  // a new name keeps its case
  };
  for (const Case& c : cases) {
    std::string h;
    ASSERT_TRUE(dos::dos_host_path(c.dos, &h)) << c.dos;
    EXPECT_EQ(h, host(c.host)) << c.dos;
  }
  std::string h;
  // A missing last name resolved above, as NEW.DBF did; a missing folder before it is an error.
  EXPECT_FALSE(dos::dos_host_path("C:\\NOWHERE\\X.FRQ", &h));
  EXPECT_EQ(dos::dos_error(), dos::ERR_PATH_NOT_FOUND);
  EXPECT_FALSE(dos::dos_host_path("Q:\\X", &h));
}

TEST_F(Resolve, HostPathsAreTheDosPathOfTheSamePlace) {
  EXPECT_EQ(dos::dos_path_from_host(host("c/LOG/d/2024*")), "C:\\LOG\\D\\2024*");
  EXPECT_EQ(dos::dos_path_from_host(host("c/My Data/Report for March.txt")), "C:\\MYDATA~1\\REPORT~1.TXT");
  EXPECT_EQ(dos::dos_path_from_host(host("a")), "A:\\");
  // Neither new nor x.dbf exists: this direction folds the ".." and capitalises the rest instead
  // of failing.
  EXPECT_EQ(dos::dos_path_from_host(host("c/LOG/../LOG/new/x.dbf")), "C:\\LOG\\NEW\\X.DBF");
  EXPECT_EQ(dos::dos_path_from_host("/not/below/any/drive"), "");
  EXPECT_EQ(dos::dos_path_from_host("A:FLOPPY.TXT"), "A:\\FLOPPY.TXT");
  // Every call takes host paths too.
  int h = dos::dos_open(host("c/LOG/d/20240131.frq").c_str(), dos::OPEN_READ);
  ASSERT_GE(h, 5);
  dos::dos_close(h);
}

TEST_F(Resolve, DeepestDriveFolderWinsForHostPaths) {
  pc::PlatformConfig cfg = cfg_;
  // The file now lies below both C and D, and the longer folder has to win.
  cfg.drives.push_back({'D', root_ + "/c/LOG", false, false});
  configure(cfg);
  EXPECT_EQ(dos::dos_path_from_host(host("c/LOG/d/20240131.frq")), "D:\\D\\20240131.FRQ");
  EXPECT_EQ(dos::dos_path_from_host(host("c/LOGX")), "C:\\LOGX");  // a prefix of a name is not a folder
}

TEST_F(Resolve, HostCurrentFolderBecomesTheStartDirectory) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(host("c/My Data").c_str()), 0);
  // The reset takes the start drive and directory from the host, so it must follow the chdir.
  dos::dos_reset();
  char cwd[64];
  EXPECT_EQ(dos::dos_get_drive(), 2);
  // Drive 0 means the current one here, whereas dos_get_drive counts from A as 0, making C 2.
  ASSERT_EQ(dos::dos_get_cwd(0, cwd), 0);
  EXPECT_STREQ(cwd, "MYDATA~1");
  ASSERT_EQ(chdir(host("a").c_str()), 0);
  dos::dos_reset();
  EXPECT_EQ(dos::dos_get_drive(), 0);
  // The host directory belongs to the whole process and would otherwise carry over into later
  // tests.
  ASSERT_EQ(chdir(old), 0);
}

}  // namespace
