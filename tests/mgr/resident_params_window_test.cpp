/*
 * Runs the parameter window from scripted keys and clicks and checks the screen, the settings, the
 * fake recorder and the saved file. Since params_window blocks until it is closed, a test queues
 * its whole input beforehand, with callbacks between the keys to capture what is on screen at that
 * moment. Opening reads the recorder's words over the settings, and closing sends them back and
 * writes the file, so a test that wants particular values puts them into g_fake.params. Without a
 * recorder, or as a LAN client, parts of that path drop out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mgr/resident/params_window.h"
#include "mgr/resident/resident.h"
#include "mgr/shell/mgr_state.h"
#include "pc/cp866.h"
#include "pc/machine.h"
#include "textui/input.h"
#include "textui/help_window.h"
#include "textui/textui_state.h"
#include "tests/mgr/shell_test_support.h"
#include "tests/param_name.h"

namespace {

using pc::script::keys;
using pc::script::type;

// The captures are globals because the scripted callback is a plain function and the tests pass it
// no context.
std::string g_screen;
std::string g_label, g_editing, g_shown;
std::string g_liveText;
uint8_t g_liveAttr = 0;
// Screen row 3 is the first line, which holds the editor after opening; row 4 is the second line
// and row 13 the live reading.
void grab(void*) {
  g_screen = pc::script::screen_text();
  g_liveText = cells_text(13, 57, 22);
  g_label = cells_text(3, 4, 25);
  g_editing = cells_text(3, 57, 7);
  g_shown = cells_text(4, 57, 6);
  g_liveAttr = pc::script::attr_at(13, 58);
}

class ParamsWindow : public MgrTest {
 protected:
  // The defaults come before res_check, which reads lanSupport and sets the present flag. The logs
  // are cleared last, so tests count only the window's own calls.
  void SetUp() override {
    MgrTest::SetUp();
    use_program_paths();
    settings_defaults(&g_mgr.settings);
    open_screen_areas();
    res_check();  // as at start-up: the recorder is there
    g_fake.calls.clear();
    g_fake.sets.clear();
  }
  void TearDown() override {
    close_screen_areas();
    MgrTest::TearDown();
  }
  // Runs the window; should the test's keys not close it, Esc does after a long pause.
  static void open() {
    // Queued behind the input the test has already scripted, so these Esc keys matter only when
    // the window is still open after that.
    pc::script::wait_ms(120000);
    keys({KEY_ESC, KEY_ESC, KEY_ESC});
    params_window();
  }
  void down(int n) {
    for (int i = 0; i < n; ++i) keys({KEY_DOWN});
  }
  // The file is expected to be the byte image of Settings, so tests compare it whole and not field
  // by field.
  std::vector<uint8_t> settings_bytes() const {
    const auto* p = reinterpret_cast<const uint8_t*>(&g_mgr.settings);
    return std::vector<uint8_t>(p, p + sizeof(Settings));
  }
};

TEST_F(ParamsWindow, ShowsTheRecordersValuesAndSavesOnClose) {
  g_fake.params[1] = 19000;  // upper threshold
  pc::script::call(grab, nullptr);
  keys({KEY_ESC});
  // Taken before the window opens, to be compared with the screen after it has closed.
  std::string under = pc::script::screen_dump();
  open();
  EXPECT_NE(g_screen.find(" Изменение параметров резидента регистратора частоты "), std::string::npos);
  EXPECT_NE(g_screen.find("<F1 - справка, Esc - выход>"), std::string::npos);
  EXPECT_NE(g_screen.find("ПАРАМЕТРЫ ПЕЧАТИ:"), std::string::npos);
  EXPECT_EQ(g_label, "Верхняя пороговая частота");
  // 1000000 / 19000 is 52.63 Hz. The line being edited has two decimals, the others three, as in
  // 49.200 for the word 20325.
  EXPECT_EQ(g_editing, "52.63  ");  // the editor on the first line
  EXPECT_EQ(g_shown, "49.200");
  EXPECT_EQ(pc::script::screen_dump(), under);  // the screen comes back
  EXPECT_EQ(g_mgr.settings.upperThrPeriod, 19000);
  EXPECT_EQ(g_fake.count(RES_FLUSH), 2);  // the check and the opening
  EXPECT_EQ(g_fake.count(RES_SET_UPPER), 2);
  EXPECT_EQ(g_fake.sets.size(), 14u);  // all seven words on both passes, though nothing was edited
  EXPECT_EQ(read_file("TIRVA_.INI"), settings_bytes());
}

// The line is a number of KEY_DOWN presses from the top, not an index into the recorder's words.
struct LineEntry {
  int line;
  const char* typed;  // code page 866
  size_t offset;      // of the word in Settings
  uint16_t stored;
};

const LineEntry ENTRIES[] = {
    {0, "3", offsetof(Settings, upperThrPeriod), 40000},
    {1, "3", offsetof(Settings, lowerThrPeriod), 40000},
    {2, "3", offsetof(Settings, rateInCycles), 150},
    {3, "3", offsetof(Settings, rateOutCycles), 150},
    {4, "3", offsetof(Settings, deviationUs), 1133},
    {5, "3", offsetof(Settings, noiseCutUs), 1133},
    {6, "3", offsetof(Settings, calibrationUs), uint16_t(-199)},
    {8, "3", offsetof(Settings, tableRefreshSec), 3},
    {9, "3", offsetof(Settings, linesPerSheet), 3},
    {10, "д"_cp, offsetof(Settings, askNextSheet), 1},
    {11, "Д"_cp, offsetof(Settings, lanSupport), 1},
    {12, "3", offsetof(Settings, netPollTicks), 3},
};

// Copies the bytes because the offset is known only at run time. The result is unsigned, so a
// negative calibration has to be compared as uint16_t.
uint16_t word_at(size_t offset) {
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&g_mgr.settings) + offset, 2);
  return v;
}

// Keys that end the edit but keep the cursor on its line: the next text goes there too.
struct StayCase {
  const char* what;
  std::vector<uint16_t> keys;
};

class KeysThatStay : public ParamsWindow, public ::testing::WithParamInterface<StayCase> {};

// The typed text must replace the old one on the same line: 3 on the refresh line gives 3,
// although the field started with 30.
TEST_P(KeysThatStay, KeepTheLineOnEveryLine) {
  for (const LineEntry& e : ENTRIES) {
    settings_defaults(&g_mgr.settings);
    // A fresh fake is needed for each line, since closing the window sent the previous line's edit
    // to the recorder and the next opening would read it back.
    g_fake = FakeRecorder{};
    // The indexes follow the transfer order: 0 is the deviation, 3 and 4 are the outgoing and
    // incoming rates, 6 is the noise cut.
    g_fake.params[0] = 0;  // the recorder holds the defaults too
    g_fake.params[3] = g_fake.params[4] = 0;
    g_fake.params[6] = 0;
    g_mgr.residentPresent = 1;
    down(e.line);
    for (uint16_t k : GetParam().keys) keys({k});
    type(e.typed);
    // Enter ends the edit and moves on; Esc then closes the window from the next line.
    keys({KEY_ENTER, KEY_ESC});
    params_window();
    EXPECT_EQ(word_at(e.offset), e.stored) << GetParam().what << " on line " << e.line;
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysThatStay,
                         ::testing::Values(StayCase{"Tab", {KEY_TAB}}, StayCase{"Shift+Tab", {KEY_SHIFT_TAB}},
                                           StayCase{"Left at the start", {KEY_LEFT}},
                                           StayCase{"Right at the end", {KEY_END, KEY_RIGHT}}),
                         tirva_test::NamedBy<&StayCase::what>{});

TEST_F(ParamsWindow, UpFromTheFirstLineGoesToTheLastAndEnterThereToTheFirst) {
  keys({KEY_UP});
  type("5");
  keys({KEY_ENTER});
  type("120");
  keys({KEY_ESC});  // the text is taken over all the same
  open();
  EXPECT_EQ(g_mgr.settings.netPollTicks, 5);
  EXPECT_EQ(g_mgr.settings.upperThrPeriod, 10000);
}

// The same key ends differently by line: a changed deviation is stored, a changed calibration is
// discarded.
TEST_F(ParamsWindow, EscTakesComparesOrDropsTheText) {
  down(4);
  type("0.01");
  keys({KEY_ESC});
  open();
  EXPECT_EQ(g_mgr.settings.deviationUs, 4);

  down(6);
  type("0.3");
  keys({KEY_ESC});
  open();
  EXPECT_EQ(g_mgr.settings.calibrationUs, 0);
}

// A deviation of 20000 µs on top of the 20000 µs of 50 Hz is a 40000 µs period, or 25 Hz, which is
// 25.000 Hz away. Converting the shortened text would not be a faithful way back, so passing over
// the line must leave the word alone.
TEST_F(ParamsWindow, AnUntouchedDeviationTooLongForItsFieldKeepsItsWord) {
  g_fake.params[0] = 20000;  // 25.000 Hz: six characters for a field that holds five
  down(4);
  keys({KEY_ENTER, KEY_ESC});
  open();
  EXPECT_EQ(g_mgr.settings.deviationUs, 20000);
}

TEST_F(ParamsWindow, TheLiveLineShowsTheCalibratedReading) {
  g_fake.calibratedPeriod = 20000;
  down(7);
  // Gives the live line time to fetch and draw a reading before the capture.
  pc::script::wait_ms(200);
  pc::script::call(grab, nullptr);
  keys({KEY_ESC});
  open();
  // Eight cells of reading and 14 blanks fill the 22 cells captured.
  EXPECT_EQ(g_liveText, " 50.000 " + std::string(14, ' '));
  EXPECT_EQ(g_liveAttr, 0x1E);
}

struct LiveCase {
  const char* what;
  bool installed;
  uint16_t period, noInput;
  const char* text;  // UTF-8, padded to the 22 cells
};

class LiveLine : public ParamsWindow, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LiveLine, ShowsWhatTheRecorderSays) {
  const LiveCase& c = GetParam();
  g_fake.installed = c.installed;
  g_fake.calibratedPeriod = c.period;
  g_fake.calibratedNoInput = c.noInput;
  // The warning appears before the window and would otherwise swallow the first KEY_DOWN.
  if (!c.installed) keys({KEY_ENTER});  // ПРОДОЛЖИТЬ at the warning
  down(7);
  pc::script::wait_ms(200);
  pc::script::call(grab, nullptr);
  keys({KEY_ESC});
  open();
  // The padding is counted in code page 866 bytes, one per cell; a Cyrillic letter takes two bytes
  // in UTF-8, so the string's own size would be too large.
  std::string expected = c.text;
  while (cp866::from_utf8(expected).size() < 22) expected += ' ';
  EXPECT_EQ(g_liveText, expected) << c.what;
}

// The no-input flag wins over a usable period, and period 0 leaves the field blank instead of
// dividing. 1000000 / 20040 gives 49.900.
INSTANTIATE_TEST_SUITE_P(Cases, LiveLine,
                         ::testing::Values(LiveCase{"no recorder", false, 20000, 0, "Не загружен TIRVATSR"},
                                           LiveCase{"no input", true, 20000, 1, "Нет Uвх "},
                                           LiveCase{"period 0", true, 0, 0, ""},
                                           LiveCase{"49.9 Hz", true, 20040, 0, " 49.900 "}),
                         tirva_test::NamedBy<&LiveCase::what>{});

TEST_F(ParamsWindow, NoValueOnTheLiveLineMovesToTheCalibration) {
  g_fake.calibratedPeriod = 0xFFFF;
  down(7);
  pc::script::wait_ms(200);  // keys typed at once would go to the live line
  type("0.01");
  keys({KEY_ENTER, KEY_ESC});
  open();
  EXPECT_EQ(g_mgr.settings.calibrationUs, -4);
}

TEST_F(ParamsWindow, TheLiveLineMovesOnWithItsKeys) {
  down(7);
  keys({KEY_UP});  // back to the calibration
  type("-0.01");
  keys({KEY_ENTER, KEY_ENTER});  // past the live line to the refresh interval
  type("9");
  keys({KEY_ESC});
  open();
  EXPECT_EQ(g_mgr.settings.calibrationUs, 4);
  EXPECT_EQ(g_mgr.settings.tableRefreshSec, 9);
}

TEST_F(ParamsWindow, AClickChoosesALineAndTheFrameCloses) {
  pc::script::click(15, 58);  // the refresh interval's field
  pc::script::wait_ms(50);    // the editor on the first line sees the click before any key
  type("7");
  keys({KEY_ENTER});
  pc::script::click(0, 40);  // the frame
  open();
  EXPECT_EQ(g_mgr.settings.tableRefreshSec, 7);
  EXPECT_EQ(read_file("TIRVA_.INI"), settings_bytes());
}

// With lanSupport 1 and no recorder the window opens without a warning, but typed text changes no
// setting and closing writes no file.
TEST_F(ParamsWindow, ALanClientOnlyShows) {
  g_mgr.residentPresent = 0;
  g_mgr.settings.lanSupport = 1;
  g_fake.installed = false;
  pc::script::call(grab, nullptr);
  type("3");
  keys({KEY_ENTER, KEY_DOWN});
  type("3");
  keys({KEY_ENTER, KEY_ESC});
  Settings before = g_mgr.settings;
  open();
  EXPECT_EQ(std::memcmp(&before, &g_mgr.settings, sizeof before), 0);
  EXPECT_NE(g_screen.find("50.000"), std::string::npos);
  EXPECT_FALSE(exists("TIRVA_.INI"));
}

// Cancelling must leave no trace: neither a redrawn screen nor a saved file.
TEST_F(ParamsWindow, CancelAtTheMissingRecorderWarningOpensNothing) {
  g_fake.installed = false;
  keys({KEY_RIGHT, KEY_ENTER});  // ОТМЕНИТЬ
  std::string under = pc::script::screen_dump();
  open();
  EXPECT_EQ(pc::script::screen_dump(), under);
  EXPECT_FALSE(exists("TIRVA_.INI"));
}

// 1000000 / 51 is 19607.8, stored as 19607. With the present flag at 0 nothing is sent, yet the
// file is still written.
TEST_F(ParamsWindow, WithoutTheRecorderChangesReachOnlyTheFile) {
  g_mgr.residentPresent = 0;
  g_fake.installed = false;
  keys({KEY_ENTER});  // ПРОДОЛЖИТЬ
  type("51");
  keys({KEY_ESC});
  open();
  EXPECT_EQ(g_mgr.settings.upperThrPeriod, 19607);
  EXPECT_TRUE(g_fake.sets.empty());
  EXPECT_EQ(read_file("TIRVA_.INI"), settings_bytes());
}

// The present flag is still 1 here, so the window does try to read. The unanswered requests must
// not put zeros on the screen, into the settings or into the file.
TEST_F(ParamsWindow, ARecorderThatStoppedAnsweringLeavesTheStoredValues) {
  const std::vector<uint8_t> stored = settings_bytes();
  g_fake.installed = false;  // found at start-up, silent since
  keys({KEY_ENTER});         // ПРОДОЛЖИТЬ at the warning
  pc::script::wait_ms(50);
  pc::script::call(grab, nullptr);
  keys({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ESC});
  open();
  EXPECT_EQ(g_editing, "50.00  ");
  EXPECT_EQ(g_shown, "49.200");
  EXPECT_EQ(settings_bytes(), stored);
  EXPECT_EQ(read_file("TIRVA_.INI"), stored);
}

// The edit itself makes this a LAN client, since lanSupport is now 1 with no recorder present, and
// a client does not write the file. The change lives on in memory.
TEST_F(ParamsWindow, SwitchingLanOnWithoutTheRecorderIsNotSaved) {
  g_mgr.residentPresent = 0;
  g_fake.installed = false;
  keys({KEY_ENTER});  // ПРОДОЛЖИТЬ
  down(11);
  type("Д"_cp);
  keys({KEY_ENTER, KEY_ESC});
  open();
  EXPECT_EQ(g_mgr.settings.lanSupport, 1);
  EXPECT_FALSE(exists("TIRVA_.INI"));
}

TEST_F(ParamsWindow, F1ShowsThisWindowsHelp) {
  g_tui.kbd.helpHook = help_window;
  keys({KEY_F1});
  pc::script::wait_ms(20);
  pc::script::call(grab, nullptr);
  // The first Esc closes the help, the second the window.
  keys({KEY_ESC, KEY_ESC});
  open();
  EXPECT_NE(g_screen.find("ОКНО СЧИТЫВАНИЯ И ИЗМЕНЕНИЯ ПАРАМЕТРОВ"), std::string::npos);
  EXPECT_NE(g_screen.find("Пороги по частоте"), std::string::npos);
}

uint16_t g_cursor = 0;
bool g_cursorShown = false;
void grab_cursor(void*) {
  g_cursor = pc::script::cursor();
  g_cursorShown = pc::script::cursor_visible();
}

TEST_F(ParamsWindow, AfterTheHelpTheCursorIsBackInTheFieldAtOnce) {
  g_tui.kbd.helpHook = help_window;
  // Starting from a hidden cursor makes the visibility check meaningful: the editor has to have
  // turned it on.
  scr_cursor_shape(CURSOR_HIDDEN, CURSOR_REMEMBERED);  // as the main loop leaves it for the actions
  keys({KEY_END, KEY_F1});                             // the cursor after the edit text of the first line, then help
  pc::script::wait_ms(20);
  keys({KEY_ESC});  // the help closes; no key follows for a while
  pc::script::wait_ms(200);
  pc::script::call(grab_cursor, nullptr);
  keys({KEY_ESC});
  open();
  // The row is in the high byte and the column in the low one: row 3, column 62, which is the
  // field's first column 57 plus five characters.
  EXPECT_EQ(g_cursor, uint16_t((1 + 2) << 8 | (1 + 56 + 5)));  // row 2, after "52.63"
  EXPECT_TRUE(g_cursorShown);
}

}  // namespace
