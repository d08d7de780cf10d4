/*
 * Checks how g_mgr.settings and TIRVA_.INI are kept in step. The file is the raw image of the
 * 36-byte structure, 18 words with the low byte first, and a shorter file replaces just the words
 * it holds. Each test starts from the defaults set in SetUp and compares whole images, so a change
 * in a spare word shows up too.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "mgr/shell/mgr_state.h"
#include "mgr/shell/settings.h"
#include "tests/mgr/shell_test_support.h"

namespace {

class SettingsFile : public MgrTest {
 protected:
  // The base class goes first: it makes the folder and resets g_mgr, so the paths and defaults set
  // after it stay in place.
  void SetUp() override {
    MgrTest::SetUp();
    use_program_paths();
    settings_defaults(&g_mgr.settings);
  }
  static std::vector<uint8_t> bytes_of(const Settings& s) {
    const auto* p = reinterpret_cast<const uint8_t*>(&s);
    return std::vector<uint8_t>(p, p + sizeof s);
  }
};

TEST_F(SettingsFile, DefaultsAreTheDocumentedOnes) {
  // The values stand in the order of the structure's words, so moving a field breaks this test as
  // well as old files.
  const uint16_t expected[18] = {0, 20000, 20325, 0, 0, 0, 0, 60, 0, 30, 7, 0, 2, 12, 21278, 20000, 0, 0};
  uint16_t words[18];
  std::memcpy(words, &g_mgr.settings, sizeof words);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(words[i], expected[i]) << "word " << i;
}

TEST_F(SettingsFile, MissingFileKeepsTheDefaults) {
  Settings before = g_mgr.settings;
  settings_load();
  EXPECT_EQ(bytes_of(g_mgr.settings), bytes_of(before));
}

TEST_F(SettingsFile, AFourByteFileChangesTheFirstTwoWordsOnly) {
  // 0x05, 0x00 is 5 and 0x10, 0x27 is 0x2710 = 10000.
  write_file("TIRVA_.INI", {0x05, 0x00, 0x10, 0x27});
  Settings expected = g_mgr.settings;
  expected.deviationUs = 5;
  expected.upperThrPeriod = 10000;
  settings_load();
  EXPECT_EQ(bytes_of(g_mgr.settings), bytes_of(expected));
}

TEST_F(SettingsFile, ALongerFileGivesItsFirst36Bytes) {
  std::vector<uint8_t> file(50);
  // Bytes numbered from 1 make a shifted read visible: the structure must hold 1 to 36.
  for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i + 1);
  write_file("TIRVA_.INI", file);
  settings_load();
  EXPECT_EQ(bytes_of(g_mgr.settings), std::vector<uint8_t>(file.begin(), file.begin() + 36));
}

TEST_F(SettingsFile, AnEmptyFileKeepsTheDefaults) {
  write_file("TIRVA_.INI", {});
  Settings before = g_mgr.settings;
  settings_load();
  EXPECT_EQ(bytes_of(g_mgr.settings), bytes_of(before));
}

TEST_F(SettingsFile, SavingWritesExactly36BytesOverALongerFile) {
  // The old file is longer, so a tail left behind would show in the comparison.
  write_file("TIRVA_.INI", std::vector<uint8_t>(100, 0xAA));
  g_mgr.settings.spare2 = 0x1234;  // spare words go back as they are
  g_mgr.settings.netPollTicks = 9;
  settings_save();
  EXPECT_EQ(read_file("TIRVA_.INI"), bytes_of(g_mgr.settings));
  EXPECT_FALSE(exists("TIRVA_.$$$"));
}

TEST_F(SettingsFile, SavedSettingsLoadBack) {
  g_mgr.settings.calibrationUs = -4;
  g_mgr.settings.lanSupport = 1;
  g_mgr.residentPresent = 1;  // a LAN server writes its file
  Settings saved = g_mgr.settings;
  settings_save();
  // Going back to the defaults in between means that the saved values can come from the file
  // alone.
  settings_defaults(&g_mgr.settings);
  settings_load();
  EXPECT_EQ(bytes_of(g_mgr.settings), bytes_of(saved));
}

// residentPresent is not set here, unlike in the test above; with lanSupport on, that makes the
// program a client.
TEST_F(SettingsFile, ALanClientNeverWritesTheFile) {
  std::vector<uint8_t> server(36, 0x11);
  server[32] = 1;  // lanSupport
  server[33] = 0;
  write_file("TIRVA_.INI", server);
  settings_load();
  ASSERT_EQ(g_mgr.settings.lanSupport, 1);
  // Differs from the file, so a write would be noticed.
  g_mgr.settings.tableRefreshSec = 99;
  settings_save();
  EXPECT_EQ(read_file("TIRVA_.INI"), server);
}

// lanSupport is 0 in the defaults, so the save is really tried and not skipped as for a client.
TEST_F(SettingsFile, AFailedSaveKeepsTheOldFile) {
  std::vector<uint8_t> old(36, 0x22);
  write_file("TIRVA_.INI", old);
  // The new file cannot be made: a folder stands where it would go.
  ASSERT_EQ(mkdir(host("TIRVA_.$$$").c_str(), 0755), 0);
  settings_save();
  EXPECT_EQ(read_file("TIRVA_.INI"), old);
}

}  // namespace
