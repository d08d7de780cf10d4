/*
 * Tests the DOS path functions: splitting a path into directory and name, replacing an extension,
 * and building the program's own file paths from the path it was started with. The first two work
 * on buffers of the caller and are driven by tables of cases. paths_build() puts its results into
 * g_mgr, so those tests call mgr_reset() first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mgr/shell/mgr_state.h"
#include "mgr/shell/paths.h"
#include "tests/param_name.h"

namespace {

// The result is the length of the directory as written out, 0 when there is none, or -1 when the
// path is refused.
struct SplitCase {
  const char* path;
  int result;
  const char* dir;
  const char* name;
};

class PathSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathSplit, GivesDirectoryAndName) {
  const SplitCase& c = GetParam();
  // The filled buffers show that a refused path leaves both outputs as they were.
  char dir[128] = "untouched", name[32] = "untouched";
  EXPECT_EQ(path_split(c.path, dir, name), c.result);
  EXPECT_STREQ(dir, c.dir);
  EXPECT_STREQ(name, c.name);
}

// A name may have 12 characters, 8 + 1 + 3. A drive without a backslash gets one, so the directory
// can come out longer than it went in: "B:DIR\\" has 6 characters, "B:\\DIR\\" has 7.
INSTANTIATE_TEST_SUITE_P(Cases, PathSplit,
                         ::testing::Values(SplitCase{"E:\\REC\\D\\19971025.FRQ", 9, "E:\\REC\\D\\", "19971025.FRQ"},
                                           SplitCase{"19971025.FRQ", 0, "", "19971025.FRQ"},
                                           SplitCase{"ABCDEFGHI.JKL", -1, "untouched", "untouched"},  // 13 characters
                                           SplitCase{"A:NAME.TXT", 3, "A:\\", "NAME.TXT"},
                                           SplitCase{"C:\\", 3, "C:\\", ""},
                                           SplitCase{"C:\\DIR\\ABCDEFGHI.JKL", -1, "untouched", "untouched"},
                                           SplitCase{"B:DIR\\X", 7, "B:\\DIR\\", "X"}),
                         tirva_test::NamedBy<&SplitCase::path>{});

// 3 + 70 + 1 + 8 = 82 characters are one too many. With 69 letters the path has 81 and its
// directory 3 + 69 + 1 = 73.
TEST(PathSplitLimits, PathsBeyond81CharactersAreRefused) {
  std::string p82 = "C:\\" + std::string(70, 'D') + "\\NAME.EXT";
  ASSERT_EQ(p82.size(), 82u);
  EXPECT_EQ(path_split(p82.c_str(), nullptr, nullptr), -1);
  std::string ok = "C:\\" + std::string(69, 'D') + "\\NAME.EXT";
  ASSERT_EQ(ok.size(), 81u);
  char dir[100];
  EXPECT_EQ(path_split(ok.c_str(), dir, nullptr), 73);
}

// The directory here has 7 characters, but the length is reported only together with the directory
// output. The name is still delivered.
TEST(PathSplitLimits, WithoutDirectoryOutputAnswersZero) {
  char name[13];
  EXPECT_EQ(path_split("E:\\REC\\X.FRQ", nullptr, name), 0);
  EXPECT_STREQ(name, "X.FRQ");
}

struct ExtCase {
  const char* path;
  const char* ext;
  const char* result;
};

class PathSetExt : public ::testing::TestWithParam<ExtCase> {};

TEST_P(PathSetExt, ReplacesTheFileNamesExtension) {
  // The extension is replaced in place and may lengthen the path, so the buffer has to have room
  // to spare.
  char buf[128];
  std::strcpy(buf, GetParam().path);
  path_set_ext(buf, GetParam().ext);
  EXPECT_STREQ(buf, GetParam().result);
}

// A dot in a directory does not count, and a name with several dots is cut at the first. An empty
// name simply gets the extension.
INSTANTIATE_TEST_SUITE_P(Cases, PathSetExt,
                         ::testing::Values(ExtCase{"E:\\A.B\\NAME", "net", "E:\\A.B\\NAME.net"},
                                           ExtCase{"NAME.TAR.GZ", "net", "NAME.net"},
                                           ExtCase{"C:\\REC\\TIRVAMGR.EXE", "net", "C:\\REC\\TIRVAMGR.net"},
                                           ExtCase{"C:\\REC\\D\\", "frq", "C:\\REC\\D\\.frq"}),
                         tirva_test::NamedBy<&ExtCase::path>{});

TEST(ProgramPaths, AreBuiltFromTheProgramPath) {
  mgr_reset();
  paths_build("E:\\REC.V2\\TIRVAMGR.EXE");
  EXPECT_STREQ(g_mgr.programDir, "E:\\REC.V2\\");
  EXPECT_STREQ(g_mgr.settingsPath, "E:\\REC.V2\\TIRVA_.INI");
  EXPECT_STREQ(g_mgr.netStatusPath, "E:\\REC.V2\\TIRVAMGR.net");
  // The day file has no name yet, just its directory and extension.
  EXPECT_STREQ(g_mgr.dayFilePath, "E:\\REC.V2\\D\\.frq");
}

TEST(ProgramPaths, AProgramWithoutExtensionGetsOne) {
  mgr_reset();
  paths_build("C:\\TIRVA\\TIRVAMGR");
  EXPECT_STREQ(g_mgr.netStatusPath, "C:\\TIRVA\\TIRVAMGR.net");
  EXPECT_STREQ(g_mgr.settingsPath, "C:\\TIRVA\\TIRVA_.INI");
}

TEST(ProgramPaths, ALongProgramPathKeepsTheSettingsBesideIt) {
  mgr_reset();
  // This directory has 3 + 85 + 1 = 89 characters, more than path_split() accepts, and the
  // settings path must still come out whole.
  std::string dir = "C:\\" + std::string(85, 'X') + "\\";
  paths_build((dir + "TIRVAMGR.EXE").c_str());
  EXPECT_EQ(std::string(g_mgr.settingsPath), dir + "TIRVA_.INI");
}

}  // namespace
