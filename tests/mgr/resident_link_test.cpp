#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mgr/resident/resident.h"
#include "mgr/shell/mgr_state.h"
#include "pc/machine.h"
#include "textui/input.h"
#include "tests/mgr/shell_test_support.h"

namespace {

using pc::script::keys;

std::string g_screen;
void grab_screen(void*) { g_screen = pc::script::screen_text(); }

class ResidentLink : public MgrTest {
 protected:
  void SetUp() override {
    MgrTest::SetUp();
    settings_defaults(&mgr.settings);
    scr_init();
  }
};

struct CheckCase {
  const char* what;
  bool installed;
  uint16_t calibratedNoInput;
  uint16_t lanSupport;
  uint16_t status;
  std::vector<uint16_t> keys;
  uint16_t result;
  uint16_t present;
  std::vector<uint8_t> calls;
  const char* shown;  // a text on the screen while the keys are read, or null
};

class ResCheck : public ResidentLink, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ResCheck, DetectsTheRecorder) {
  const CheckCase& c = GetParam();
  fake.installed = c.installed;
  fake.calibratedNoInput = c.calibratedNoInput;
  fake.status = c.status;
  mgr.settings.lanSupport = c.lanSupport;
  std::string before = pc::script::screen_text();
  g_screen = before;
  if (!c.keys.empty()) pc::script::call(grab_screen, nullptr);
  for (uint16_t k : c.keys) keys({k});
  EXPECT_EQ(res_check(), c.result);
  EXPECT_EQ(mgr.residentPresent, c.present);
  EXPECT_EQ(fake.calls, c.calls);
  if (c.shown) {
    EXPECT_NE(g_screen.find(c.shown), std::string::npos) << g_screen;
  }
  EXPECT_EQ(pc::script::screen_text(), before);
}

const uint8_t kOff = RES_RECORDING_OFF, kOn = RES_RECORDING_ON;

INSTANTIATE_TEST_SUITE_P(
    Cases, ResCheck,
    ::testing::Values(
        CheckCase{"recording", true, 0, 0, 0, {}, 0, 1, {0x00, 0x01, 0x03, 0x1C}, nullptr},
        CheckCase{"no input voltage", true, 1, 0, 0, {}, 0, 1, {0x00, 0x01, 0x03, 0x1C}, nullptr},
        CheckCase{"not measuring", true, 0xFFFF, 0, 0, {}, 0, 0, {0x00, 0x01, 0x03}, nullptr},
        CheckCase{"LAN client", false, 0, 1, 0, {}, 0, 0, {0x00}, nullptr},
        CheckCase{"missing, continue", false, 0, 0, 0, {KEY_ENTER}, 0, 0, {0x00}, "TIRVATSR.COM"},
        CheckCase{"missing, cancel", false, 0, 0, 0, {KEY_RIGHT, KEY_ENTER}, 1, 0, {0x00}, "Внимание !"},
        CheckCase{"missing, Esc", false, 0, 0, 0, {KEY_ESC}, 0xFFFF, 0, {0x00}, "ПРОДОЛЖИТЬ"},
        CheckCase{"off, switch on", true, 0, 0, 1, {KEY_ENTER}, 0, 1, {0x00, 0x01, 0x03, 0x1C, kOn},
                  "Регистратор отключен !"},
        CheckCase{"off, keep off", true, 0, 0, 1, {KEY_DOWN, KEY_ENTER}, 0, 1,
                  {0x00, 0x01, 0x03, 0x1C, kOff}, "Отключить регистратор"},
        CheckCase{"off, Esc", true, 0, 0, 1, {KEY_ESC}, 0, 1, {0x00, 0x01, 0x03, 0x1C, kOff},
                  "Включить регистратор"}));

TEST_F(ResidentLink, TheRecordingOffPromptBeeps) {
  fake.status = 1;
  keys({KEY_ESC});
  res_check();
  EXPECT_GT(pc::script::bell_count(), 0);
}

TEST_F(ResidentLink, ALaterCheckWithoutAnAnswerKeepsThePresentFlag) {
  res_check();
  ASSERT_EQ(mgr.residentPresent, 1);
  fake.installed = false;
  keys({KEY_ENTER});
  EXPECT_EQ(res_check(), 0);
  EXPECT_EQ(mgr.residentPresent, 1);
}

TEST_F(ResidentLink, ParametersTravelOnlyWithAPresentRecorder) {
  for (uint16_t present : {0, 2}) {
    mgr.residentPresent = present;
    res_read_params();
    res_write_params();
    res_flush();
    EXPECT_TRUE(fake.calls.empty()) << present;
  }
}

TEST_F(ResidentLink, ReadingTakesAllSevenWords) {
  mgr.residentPresent = 1;
  const uint16_t values[7] = {4, 19000, 21000, 3, 60, uint16_t(-8), 2};
  std::copy(values, values + 7, fake.params);
  res_read_params();
  EXPECT_EQ(fake.calls, (std::vector<uint8_t>{0x10, 0x12, 0x1D, 0x14, 0x16, 0x18, 0x1F}));
  EXPECT_EQ(mgr.settings.deviationUs, 4);
  EXPECT_EQ(mgr.settings.upperThrPeriod, 19000);
  EXPECT_EQ(mgr.settings.lowerThrPeriod, 21000);
  EXPECT_EQ(mgr.settings.rateOutCycles, 3);
  EXPECT_EQ(mgr.settings.rateInCycles, 60);
  EXPECT_EQ(mgr.settings.calibrationUs, -8);
  EXPECT_EQ(mgr.settings.noiseCutUs, 2);
  EXPECT_EQ(mgr.settings.linesPerSheet, 60);  // the program's own words stay
}

TEST_F(ResidentLink, WritingSendsAllSevenWords) {
  mgr.residentPresent = 1;
  mgr.settings.upperThrPeriod = 19500;
  mgr.settings.calibrationUs = -4;
  res_write_params();
  using Set = std::pair<uint8_t, uint16_t>;
  EXPECT_EQ(fake.sets, (std::vector<Set>{{0x11, 0}, {0x13, 19500}, {0x1E, 20325}, {0x15, 0}, {0x17, 0},
                                         {0x19, uint16_t(-4)}, {0x20, 0}}));
}

TEST_F(ResidentLink, FlushAsksTheRecorder) {
  mgr.residentPresent = 1;
  res_flush();
  EXPECT_EQ(fake.calls, std::vector<uint8_t>{0x03});
}

struct ExitCase {
  const char* what;
  uint16_t lanSupport, present;
  std::vector<uint16_t> keys;
  int result;
  std::vector<uint8_t> calls;
};

class ExitPrompt : public ResidentLink, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitPrompt, OffersToSwitchRecording) {
  const ExitCase& c = GetParam();
  mgr.settings.lanSupport = c.lanSupport;
  mgr.residentPresent = c.present;
  fake.installed = c.present != 0;
  for (uint16_t k : c.keys) keys({k});
  EXPECT_EQ(exit_prompt(), c.result);
  EXPECT_EQ(fake.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitPrompt,
    ::testing::Values(ExitCase{"switch on", 0, 1, {KEY_ENTER}, 0, {kOn}},
                      ExitCase{"switch off", 0, 1, {KEY_DOWN, KEY_ENTER}, 0, {kOff}},
                      ExitCase{"stay", 0, 1, {KEY_ESC}, 1, {}},
                      ExitCase{"sent without a recorder too", 0, 0, {KEY_ENTER}, 0, {kOn}},
                      ExitCase{"LAN server asks", 1, 1, {KEY_DOWN, KEY_ENTER}, 0, {kOff}},
                      ExitCase{"LAN client does not ask", 1, 0, {}, 0, {}}));

TEST_F(ResidentLink, ExitPromptWindow) {
  pc::script::call(grab_screen, nullptr);
  keys({KEY_ESC});
  exit_prompt();
  EXPECT_NE(g_screen.find("Внимание! При выходе:"), std::string::npos);
  EXPECT_NE(g_screen.find("<Esc - отменить>"), std::string::npos);
  EXPECT_EQ(pc::script::bell_count(), 0);
}

}  // namespace
