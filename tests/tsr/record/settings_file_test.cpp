/*
 * Assigns words of a Settings record from "name=value" text and writes the record to disk,
 * comparing raw bytes each time. The assignment cases start from SETTINGS_DEFAULTS, so a byte that
 * differs where it should not shows up as a failure. The writing cases look at the folder as well
 * as the file, because a temporary file left behind counts as a failure whether the write
 * succeeded or not.
 */
#include "tsr/record/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tsr/measured_fixture.h"

namespace {

// Comparing the bytes of the whole object also catches a change to a word the test does not name.
std::vector<uint8_t> bytes_of(const Settings& s) {
  const auto* p = reinterpret_cast<const uint8_t*>(&s);
  return std::vector<uint8_t>(p, p + sizeof s);
}

std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(TsrSettingsFile, WordsAreNamedAndRangeChecked) {
  struct Case {
    const char* assignment;
    int result;
    int word;  // the word it changes
    uint16_t value;
  };
  // The accepted and refused values meet at the limits: deviationUs takes 65535 at most and no
  // negative number, calibrationUs is signed and stops at 32767. Names are case-sensitive, and
  // trailing characters as in "4x" refuse the whole assignment.
  const Case cases[] = {
      {"deviationUs=4", 0, 0, 4},         {"lowerThrPeriod=65535", 0, 2, 0xFFFF},
      {"calibrationUs=-3", 0, 5, 0xFFFD}, {"calibrationUs=32767", 0, 5, 0x7FFF},
      {"tableRefreshSec=0", 0, 9, 0},     {"spare4=1", 0, 13, 1},
      {"netPollTicks=18", 0, 17, 18},     {"deviationUs=65536", -1, 0, 0},
      {"deviationUs=-1", -1, 0, 0},       {"calibrationUs=32768", -1, 5, 0},
      {"calibrationUs=-32769", -1, 5, 0}, {"deviationUs=4x", -1, 0, 0},
      {"deviationUs=", -1, 0, 0},         {"deviationus=4", -1, 0, 0},
      {"deviationUs", -1, 0, 0},          {"=4", -1, 0, 0},
  };
  for (const Case& c : cases) {
    Settings s = SETTINGS_DEFAULTS;
    std::string err;
    ASSERT_EQ(tsr::settings_assign(s, c.assignment, &err), c.result) << c.assignment;
    // Word n lies at bytes 2n and 2n+1, low byte first: calibrationUs=-3 is 0xFFFD in word 5, so
    // byte 10 becomes 0xFD and byte 11 0xFF. After a refusal the record must still equal the
    // defaults.
    std::vector<uint8_t> expect = bytes_of(SETTINGS_DEFAULTS);
    if (c.result == 0) {
      expect[size_t(2 * c.word)] = uint8_t(c.value);
      expect[size_t(2 * c.word + 1)] = uint8_t(c.value >> 8);
    } else {
      EXPECT_FALSE(err.empty()) << c.assignment;
    }
    EXPECT_EQ(bytes_of(s), expect) << c.assignment;
  }
}

TEST(TsrSettingsFile, WritesTheRecordAsTirvamgrWould) {
  measured::TempDir dir;
  const std::string path = dir.path() + "/TIRVA_.INI";
  { std::ofstream(path, std::ios::binary) << std::string(100, 'x'); }  // an older, longer file
  Settings s = SETTINGS_DEFAULTS;
  std::string err;
  for (const char* a : {"deviationUs=4", "rateOutCycles=50", "rateInCycles=250", "noiseCutUs=2"})
    ASSERT_EQ(tsr::settings_assign(s, a, &err), 0) << a;
  ASSERT_EQ(tsr::settings_write(path, s, &err), 0) << err;
  // The demo installation's recording parameters over the defaults, word by word.
  const std::vector<uint8_t> expect = {0x04, 0, 0x20, 0x4E, 0x65, 0x4F, 50,   0,    250, 0, 0, 0,
                                       2,    0, 60,   0,    0,    0,    30,   0,    7,   0, 0, 0,
                                       2,    0, 12,   0,    0x1E, 0x53, 0x20, 0x4E, 0,   0, 0, 0};
  // These are 36 bytes, so anything left of the 100 old ones would make the vectors differ.
  EXPECT_EQ(file_bytes(path), expect);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a temporary file was left";
}

TEST(TsrSettingsFile, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
  measured::TempDir dir;
  // A folder under the target's own name blocks the write without relying on permissions, which
  // would not stop root.
  ASSERT_EQ(mkdir((dir.path() + "/TIRVA_.INI").c_str(), 0755), 0);
  const std::string cases[] = {dir.path() + "/no-such-folder/TIRVA_.INI", dir.path() + "/TIRVA_.INI"};
  for (const std::string& path : cases) {
    std::string err;
    EXPECT_EQ(tsr::settings_write(path, SETTINGS_DEFAULTS, &err), -1) << path;
    EXPECT_NE(err.find(path), std::string::npos) << err;
  }
  // The folder in the file's place, and no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
