/*
 * Checks the helpers that work on path text alone: splitting a path, folding dots, formatting,
 * upper-casing and recognising device names. The tests use no fixture and share no state; each
 * compares results with a table or with literals.
 */
#include "pc/dos/dos_path.h"

#include <gtest/gtest.h>

#include "pc/cp866.h"

namespace {

using dos::DosPathParts;

struct ParseCase {
  const char* path;
  // Zero-based drive number, so A is 0 and C is 2; -1 when the path names no drive.
  int drive;
  bool rooted, host;
  std::vector<std::string> parts;
};

TEST(DosPath, ParsesDrivesRootsAndComponents) {
  const ParseCase cases[] = {
      {"C:\\A\\B.TXT", 2, true, false, {"A", "B.TXT"}},
      {"a:file.dat", 0, false, false, {"file.dat"}},
      {"\\X\\..\\..\\Y", -1, true, false, {"Y"}},  // '..' stops at the root
      {"..\\D\\X.FRQ", -1, false, false, {"..", "D", "X.FRQ"}},
      {"D/2024*", -1, false, false, {"D", "2024*"}},
      {"C:", 2, false, false, {}},
      {"C:\\", 2, true, false, {}},
      {"FILE.", -1, false, false, {"FILE"}},
      {"/tmp/x/2024*", -1, true, true, {"tmp", "x", "2024*"}},
      {"C:\\A\\.\\B\\", 2, true, false, {"A", "B"}},
  };
  for (const ParseCase& c : cases) {
    DosPathParts p;
    ASSERT_TRUE(dos::parse_dos_path(c.path, &p)) << c.path;
    EXPECT_EQ(p.drive, c.drive) << c.path;
    EXPECT_EQ(p.rooted, c.rooted) << c.path;
    EXPECT_EQ(p.host, c.host) << c.path;
    EXPECT_EQ(p.parts, c.parts) << c.path;
  }
  DosPathParts p;
  EXPECT_FALSE(dos::parse_dos_path("", &p));
  // A digit is no drive letter, so the whole path is refused rather than parsed with drive -1.
  EXPECT_FALSE(dos::parse_dos_path("1:\\X", &p));
}

TEST(DosPath, FoldsDotsAndFormats) {
  std::vector<std::string> base = {"LOG", "D"};
  bool up = false;
  // The first two ".." empty the two-element base; the third finds nothing left to remove and sets
  // up instead. X then becomes the only component.
  dos::fold_components(&base, {"..", "..", "..", "X"}, &up);
  EXPECT_EQ(base, (std::vector<std::string>{"X"}));
  EXPECT_TRUE(up);
  EXPECT_EQ(dos::format_dos_path(2, {}), "C:\\");
  EXPECT_EQ(dos::format_dos_path(0, {"D", "X.FRQ"}), "A:\\D\\X.FRQ");
}

TEST(DosPath, CapitalsIncludeCyrillic) {
  EXPECT_EQ(dos::cp866_upper("abc.frq"), "ABC.FRQ");
  EXPECT_EQ(dos::cp866_upper("данные"_cp), std::string("ДАННЫЕ"_cp));
  EXPECT_EQ(dos::cp866_upper("ёр"_cp), std::string("ЁР"_cp));
}

// PRNX gives None, so the name before a colon or dot has to match as a whole; a matching prefix is
// not enough.
TEST(DosPath, DeviceNamesInAnyCaseWithColonOrExtension) {
  struct Case {
    const char* name;
    dos::DeviceName dev;
  };
  const Case cases[] = {{"PRN", dos::DeviceName::Prn},   {"prn", dos::DeviceName::Prn},
                        {"Prn:", dos::DeviceName::Prn},  {"PRN.TXT", dos::DeviceName::Prn},
                        {"LPT1", dos::DeviceName::Lpt1}, {"nul", dos::DeviceName::Nul},
                        {"PRNX", dos::DeviceName::None}, {"20240131.FRQ", dos::DeviceName::None}};
  for (const Case& c : cases) EXPECT_EQ(dos::device_of_name(c.name), c.dev) << c.name;
}

}  // namespace
