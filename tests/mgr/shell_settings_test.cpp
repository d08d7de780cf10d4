/*
 * Tests loading and saving of the settings file, whose 36 bytes are the memory image of Settings.
 * The fixture starts from the defaults; a test puts a file in place or changes fields, calls
 * settings_load() or settings_save(), and compares raw bytes. The later tests cover who may write
 * the file and what must survive a save: the old contents on failure, the group's access and a
 * symbolic link.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <vector>

#include "mgr/shell/mgr_state.h"
#include "mgr/shell/settings.h"
#include "tests/mgr/shell_test_support.h"

namespace {

class SettingsFile : public MgrTest {
 protected:
  void SetUp() override {
    MgrTest::SetUp();
    use_program_paths();
    settings_defaults(&g_mgr.settings);
  }
  // Comparing the whole image takes in the spare words too, which a comparison by named fields
  // could miss.
  static std::vector<uint8_t> bytes_of(const Settings& s) {
    const auto* p = reinterpret_cast<const uint8_t*>(&s);
    return std::vector<uint8_t>(p, p + sizeof s);
  }
};

TEST_F(SettingsFile, DefaultsAreTheDocumentedOnes) {
  // 18 words of 2 bytes make up the 36 bytes of the file, in file order.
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
  // Low byte first: 0x05, 0x00 is 5 and 0x10, 0x27 is 0x2710 = 10000. The other 16 words must keep
  // their defaults.
  write_file("TIRVA_.INI", {0x05, 0x00, 0x10, 0x27});
  Settings expected = g_mgr.settings;
  expected.deviationUs = 5;
  expected.upperThrPeriod = 10000;
  settings_load();
  EXPECT_EQ(bytes_of(g_mgr.settings), bytes_of(expected));
}

TEST_F(SettingsFile, ALongerFileGivesItsFirst36Bytes) {
  std::vector<uint8_t> file(50);
  // Values that count up from 1 would reveal bytes loaded at the wrong offset.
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
  // The old file is longer than the new one, so any tail left over would show up in the
  // comparison.
  write_file("TIRVA_.INI", std::vector<uint8_t>(100, 0xAA));
  g_mgr.settings.spare2 = 0x1234;  // spare words go back as they are
  g_mgr.settings.netPollTicks = 9;
  settings_save();
  EXPECT_EQ(read_file("TIRVA_.INI"), bytes_of(g_mgr.settings));
  // The temporary file must be gone once the save is complete.
  EXPECT_FALSE(exists("TIRVA_.$$$"));
}

TEST_F(SettingsFile, SavedSettingsLoadBack) {
  g_mgr.settings.calibrationUs = -4;
  g_mgr.settings.lanSupport = 1;
  // With lanSupport on, a save without the recorder would write nothing, and the load would have
  // nothing to restore.
  g_mgr.residentPresent = 1;  // a LAN server writes its file
  Settings saved = g_mgr.settings;
  settings_save();
  settings_defaults(&g_mgr.settings);
  settings_load();
  EXPECT_EQ(bytes_of(g_mgr.settings), bytes_of(saved));
}

TEST_F(SettingsFile, ALanClientNeverWritesTheFile) {
  std::vector<uint8_t> server(36, 0x11);
  // Bytes 32 and 33 form the word lanSupport, low byte first; together they make it 1 instead of
  // 0x1111.
  server[32] = 1;  // lanSupport
  server[33] = 0;
  write_file("TIRVA_.INI", server);
  settings_load();
  ASSERT_EQ(g_mgr.settings.lanSupport, 1);
  g_mgr.settings.tableRefreshSec = 99;
  settings_save();
  EXPECT_EQ(read_file("TIRVA_.INI"), server);
}

TEST_F(SettingsFile, AFailedSaveKeepsTheOldFile) {
  std::vector<uint8_t> old(36, 0x22);
  write_file("TIRVA_.INI", old);
  // A disk that takes no more than 10 bytes of a file.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  // Going over the file size limit raises SIGXFSZ, which by default ends the process. Ignored, it
  // lets the write fail with an error that settings_save() can handle.
  sighandler_t oldSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Lowering just the soft limit allows it to be raised again. It applies to the whole process, so
  // it is put back before anything else is written.
  small.rlim_cur = 10;
  setrlimit(RLIMIT_FSIZE, &small);
  settings_save();
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(read_file("TIRVA_.INI"), old);
}

TEST_F(SettingsFile, SavedForTheRecordersGroupAndThroughALink) {
  // An installation folder shared with the recorder's group, an operator with umask 077.
  ASSERT_EQ(chmod(host("").c_str(), 02775), 0);
  // This umask alone would give a new file mode 0600; the 0660 expected below means that the save
  // grants the group its access itself.
  mode_t umaskBefore = umask(077);
  settings_save();
  struct stat st {};
  ASSERT_EQ(stat(host("TIRVA_.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  // A TIRVA_.INI that is a link stays one; the file it names takes the settings.
  ASSERT_EQ(mkdir(host("elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(rename(host("TIRVA_.INI").c_str(), host("elsewhere/settings.bin").c_str()), 0);
  ASSERT_EQ(symlink(host("elsewhere/settings.bin").c_str(), host("TIRVA_.INI").c_str()), 0);
  g_mgr.settings.netPollTicks = 5;
  settings_save();
  umask(umaskBefore);
  // lstat looks at the link itself, where stat would follow it. A save that renamed a new file
  // over the link would leave a regular file here.
  ASSERT_EQ(lstat(host("TIRVA_.INI").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file("elsewhere/settings.bin"), bytes_of(g_mgr.settings));
}

}  // namespace
