/*
 * Checks how the converter's command line turns into paths: a path is split into drive, directory,
 * name and extension, and the input pattern, input directory and output directory are made in the
 * same terms. Backslash and slash both separate directories.
 */
#include "dbfconv/dbf_path.h"

#include <gtest/gtest.h>

namespace {

TEST(DbfSplitPath, Pieces) {
  struct Case {
    const char* path;
    const char *drive, *dir, *name, *ext;
  };
  // The last dot of the name begins the extension, so x.y.z gives x.y and .z. A dot in a directory
  // does not count, and the names . and .. have no extension.
  const Case cases[] = {
      {"C:\\LOG\\D\\20240131.xyz", "C:", "\\LOG\\D\\", "20240131", ".xyz"},
      {"2024*", "", "", "2024*", ""},
      {"A:", "A:", "", "", ""},
      {"a:x.y.z", "a:", "", "x.y", ".z"},
      {"/tmp/x/2024*", "", "/tmp/x/", "2024*", ""},
      {"..", "", "", "..", ""},
      {"D\\.", "", "D\\", ".", ""},
      {"LOG.D\\FILE", "", "LOG.D\\", "FILE", ""},
  };
  for (const Case& c : cases) {
    DbfPathParts p = dbf_split_path(c.path);
    EXPECT_EQ(p.drive, c.drive) << c.path;
    EXPECT_EQ(p.dir, c.dir) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.ext, c.ext) << c.path;
  }
}

TEST(DbfOutputDir, ADirectoryWithOrWithoutItsSeparator) {
  struct Case {
    const char *arg, *dir;
  };
  // A missing separator is added in the style the path already uses, a bare drive gets none, and
  // an extension is dropped: OUT.DIR becomes OUT\.
  const Case cases[] = {
      {"A:", "A:"},         {"C:\\OUT", "C:\\OUT\\"},  {"C:\\OUT\\", "C:\\OUT\\"}, {"OUT", "OUT\\"},
      {"OUT.DIR", "OUT\\"}, {"/tmp/out", "/tmp/out/"}, {"/tmp/out/", "/tmp/out/"}, {"..", "..\\"},
      {"C:\\", "C:\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(dbf_output_dir(c.arg), c.dir) << c.arg;
}

TEST(DbfInput, PatternAndDirectory) {
  struct Case {
    const char *input, *pattern, *dir;
  };
  const Case cases[] = {
      {"C:\\LOG\\D\\20240131.xyz", "C:\\LOG\\D\\20240131.FRQ", "C:\\LOG\\D\\"},
      {"2024*", "2024*.FRQ", ""},
      {"/tmp/x/2024*", "/tmp/x/2024*.FRQ", "/tmp/x/"},
      {"D:199?10*.frq", "D:199?10*.FRQ", "D:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dbf_input_pattern(c.input), c.pattern) << c.input;
    EXPECT_EQ(dbf_input_dir(c.input), c.dir) << c.input;
  }
}

TEST(DbfBaseName, UpToTheFirstDot) {
  EXPECT_EQ(dbf_base_name("20240131.FRQ"), "20240131");
  EXPECT_EQ(dbf_base_name("NODOT"), "NODOT");
}

}  // namespace
