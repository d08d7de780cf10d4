/*
 * Checks the live frequency reading: what live_update() draws in large 8 × 8 glyphs, what it keeps
 * in g_mgr.lastReading, and how the clock line goes with it. A test sets the period, the status or
 * the silence of g_fake, calls live_update() once per simulated pass, and then looks at the cells
 * of the scripted screen. The LAN tests add the status file: with residentPresent set the program
 * is the server and writes it, without it the program is a client and reads it. Time moves on when
 * a test calls advance_ms(), so intervals are exact.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mgr/resident/resident.h"
#include "mgr/shell/live.h"
#include "mgr/shell/main_screen.h"
#include "mgr/shell/mgr_state.h"
#include "mgr/shell/network.h"
#include "pc/bios.h"
#include "pc/cp866.h"
#include "pc/machine.h"
#include "textui/screen.h"
#include "tests/mgr/shell_test_support.h"
#include "tests/param_name.h"

namespace {

constexpr int TOP = 13;  // screen row of the reading's first glyph row (main area row 12)
// A glyph cell holds 0xDB or a space, so an 'x' that is still there proves that the cell was not
// drawn over.
constexpr uint16_t MARKER = 0x4F00 | 'x';

class LiveReading : public MgrTest {
 protected:
  // MgrTest::SetUp comes first because it resets g_mgr and the scripted machine; whatever is set
  // before it would be lost. The areas must be open before main_screen_draw() has anywhere to
  // draw.
  void SetUp() override {
    MgrTest::SetUp();
    use_program_paths();
    settings_defaults(&g_mgr.settings);
    open_screen_areas();
    main_screen_draw();
    g_mgr.residentPresent = 1;
  }
  // The areas are closed while the scripted machine's set-up still stands; MgrTest::TearDown then
  // drops the DOS state and the directory.
  void TearDown() override {
    close_screen_areas();
    MgrTest::TearDown();
  }

  // Whether the 8 × 8 cells from column col show the glyph of code.
  static bool shows_glyph(int col, uint8_t code) {
    // The font has 8 bytes per character, one per pixel row, so '5' (code 53) starts at byte 424.
    const uint8_t* g = bios::video_font8x8() + code * 8;
    for (int r = 0; r < 8; ++r)
      for (int b = 0; b < 8; ++b) {
        // The low byte of a cell is its character, the high byte its attribute. Bit 7 of a font
        // row is the leftmost pixel, hence the shift by 7 - b; a set bit must show as the full
        // block 0xDB.
        uint8_t ch = pc::script::cell(TOP + r, col + b) & 0xFF;
        if (ch != ((g[r] >> (7 - b)) & 1 ? 0xDB : ' ')) return false;
      }
    return true;
  }
  static void mark(int col) { scr_put_cell(MARKER & 0xFF, MARKER >> 8, TOP, col); }
  static bool marked(int col) { return pc::script::cell(TOP, col) == MARKER; }
  // Looks at the text of all 80 columns in the eight glyph rows, 13 to 20; colours do not count.
  static bool reading_rows_blank() {
    for (int r = 0; r < 8; ++r)
      if (screen_row(TOP + r) != std::string(80, ' ')) return false;
    return true;
  }
};

// The period is in microseconds: 1000000 / 20000 = 50.00 Hz. The five visible characters are 8
// columns wide each and so start at 20, 28, 36, 44 and 52.
TEST_F(LiveReading, FiftyHertzIsDrawnWithSlashlessZeros) {
  g_fake.bufferedPeriod = 20000;
  live_update();
  EXPECT_STREQ(g_mgr.lastReading, "50.00 ");
  EXPECT_TRUE(shows_glyph(20, '5'));
  // Zeros are drawn with code 0x8E, the Cyrillic О of CP866, while lastReading keeps the ordinary
  // '0'.
  EXPECT_TRUE(shows_glyph(28, 0x8E));
  EXPECT_FALSE(shows_glyph(28, '0'));
  EXPECT_TRUE(shows_glyph(36, '.'));
  EXPECT_TRUE(shows_glyph(44, 0x8E));
  EXPECT_TRUE(shows_glyph(52, 0x8E));
  EXPECT_EQ(pc::script::attr_at(TOP + 3, 21), 0x1E);  // yellow on the main area's blue
  EXPECT_EQ(screen_row(10).substr(24), "12:00:00         25-10-1997" + std::string(29, ' '));
}

TEST_F(LiveReading, AnUnchangedReadingIsNotDrawnAgain) {
  live_update();
  mark(20);
  live_update();
  EXPECT_TRUE(marked(20));
}

TEST_F(LiveReading, OneChangedDigitRedrawsOnlyThatDigit) {
  live_update();
  // One marker in the top left cell of each character is enough, since drawing a glyph writes all
  // of its cells.
  for (int col : {20, 28, 36, 44, 52}) mark(col);
  // 1000000 / 19996 = 50.01, so just the fifth character, at column 52, differs from 50.00.
  g_fake.bufferedPeriod = 19996;  // 50.01
  live_update();
  EXPECT_STREQ(g_mgr.lastReading, "50.01 ");
  for (int col : {20, 28, 36, 44}) EXPECT_TRUE(marked(col)) << col;
  EXPECT_TRUE(shows_glyph(52, '1'));
}

// The text for no input is wider than a number and starts at column 12 instead of 20. Going back
// to 50.00 therefore has to blank columns 12 to 19, which the new glyphs do not cover.
TEST_F(LiveReading, LeavingNoInputClearsTheRowsFirst) {
  g_fake.bufferedNoInput = 1;
  live_update();
  EXPECT_STREQ(cp866::to_utf8(g_mgr.lastReading).c_str(), "Нет Uвх ");
  EXPECT_TRUE(shows_glyph(12, "Н"_cp[0]));
  g_fake.bufferedNoInput = 0;
  live_update();
  EXPECT_TRUE(shows_glyph(20, '5'));
  for (int c = 12; c < 20; ++c) EXPECT_EQ(pc::script::cell(TOP, c) & 0xFF, ' ') << c;
  for (int c = 68; c < 80; ++c) EXPECT_EQ(pc::script::cell(TOP, c) & 0xFF, ' ') << c;
}

// Bit 0 of the status means that recording is off. It wins over the period, which the fake still
// supplies.
TEST_F(LiveReading, RecordingOffShowsOtkl) {
  g_fake.status = 1;
  live_update();
  EXPECT_STREQ(cp866::to_utf8(g_mgr.lastReading).c_str(), "Откл. ");
  EXPECT_TRUE(shows_glyph(20, "О"_cp[0]));
}

// The first case has the no-input flag set as well: a period of 9 suppresses even that text.
// Periods 0 and 0xFFFF are refused without the flag.
TEST_F(LiveReading, ReadingsThatAreNoValuesAreNotShown) {
  struct Case {
    uint16_t period, noInput;
  };
  for (Case c : {Case{9, 1}, Case{0, 0}, Case{0xFFFF, 0}}) {
    g_fake.bufferedPeriod = c.period;
    g_fake.bufferedNoInput = c.noInput;
    live_update();
    EXPECT_STREQ(g_mgr.lastReading, "") << c.period;
    EXPECT_TRUE(reading_rows_blank()) << c.period;
  }
}

// The empty call list shows that the recorder is not even asked when residentPresent is 0.
TEST_F(LiveReading, NothingWithoutTheRecorder) {
  g_mgr.residentPresent = 0;
  std::string before = pc::script::screen_dump();
  live_update();
  EXPECT_EQ(pc::script::screen_dump(), before);
  EXPECT_TRUE(g_fake.calls.empty());
}

struct SilenceCase {
  const char* what;
  uint32_t startMs;   // time of day of the last answer
  uint32_t silentMs;  // then no answer for this long
  bool blanked;
};

// LiveReading is already a test fixture, so the parameter comes in through WithParamInterface
// rather than TestWithParam.
class RecorderSilence : public LiveReading, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(RecorderSilence, BlanksTheReadingOnlyAfterAboutTwoSeconds) {
  const SilenceCase& c = GetParam();
  pc::script::set_time_of_day(c.startMs);
  live_update();
  ASSERT_TRUE(shows_glyph(20, '5'));
  const std::string clockLine = screen_row(10);
  g_fake.installed = false;
  // One pass per 100 ms imitates the polling program: a silence of 3000 ms makes 30 passes, all of
  // them unanswered.
  for (uint32_t ms = 0; ms < c.silentMs; ms += 100) {
    pc::script::advance_ms(100);
    live_update();
  }
  EXPECT_EQ(reading_rows_blank(), c.blanked);
  EXPECT_EQ(shows_glyph(20, '5'), !c.blanked);
  EXPECT_EQ(screen_row(10), clockLine);  // the clock line keeps the time of the last answer

  // The recorder answers again: the reading is back on the next pass, with the clock.
  g_fake.installed = true;
  g_fake.bufferedPeriod = 20000;
  live_update();
  EXPECT_TRUE(shows_glyph(20, '5'));
  EXPECT_STREQ(g_mgr.lastReading, "50.00 ");
}

// The silences of 1 and 3 seconds lie on either side of the limit. The starts at 24 * 3600000 -
// 500 are half a second before midnight, so the time of day falls back to zero during the silence
// and a plain subtraction of times would go wrong.
INSTANTIATE_TEST_SUITE_P(Cases, RecorderSilence,
                         ::testing::Values(SilenceCase{"a short stall", 12 * 3600000, 1000, false},
                                           SilenceCase{"dead", 12 * 3600000, 3000, true},
                                           SilenceCase{"dead across midnight", 24 * 3600000 - 500, 3000, true},
                                           SilenceCase{"short stall across midnight", 24 * 3600000 - 500, 1000, false}),
                         tirva_test::NamedBy<&SilenceCase::what>{});

TEST_F(LiveReading, TheClockLineFollowsTheClock) {
  live_update();
  // 61 seconds change both the minute and the second: 12:00:00 becomes 12:01:01.
  pc::script::advance_ms(61000);
  live_update();
  EXPECT_NE(screen_row(10).find("12:01:01"), std::string::npos);
}

// The recorder's value stays the same throughout, so the second drawing depends on live_clear()
// having emptied lastReading; otherwise the reading would count as unchanged.
TEST_F(LiveReading, ClearBlanksTheReadingAndForcesARedraw) {
  live_update();
  live_clear();
  EXPECT_TRUE(reading_rows_blank());
  EXPECT_STREQ(g_mgr.lastReading, "");
  live_update();
  EXPECT_TRUE(shows_glyph(20, '5'));
}

TEST_F(LiveReading, MainScreenTexts) {
  // rfind with position 0 finds a match at the start of the row or nowhere, so this is a test for
  // a prefix.
  EXPECT_EQ(screen_row(1).rfind(" Корректировка   Выбор даты     Таблицы и графики   Инструкция", 0), 0u);
  EXPECT_EQ(screen_row(5).rfind(" частоты         частоты        зона файлов         частоты", 0), 0u);
  std::string rule;
  for (int i = 0; i < 80; ++i) rule += "═";
  for (int row : {9, 11, 22}) EXPECT_EQ(screen_row(row), rule) << row;
  EXPECT_NE(pc::script::cell(23, 9) & 0xFF, ' ');  // the banner, on the last row of the area
  EXPECT_EQ(pc::script::attr_at(1, 1), 0x1F);
}

// The LAN server writes what it shows; the client shows it and writes nothing.
class LanExchange : public LiveReading {
 protected:
  // lanSupport is set after LiveReading::SetUp, which loads the default settings and would switch
  // it off again.
  void SetUp() override {
    LiveReading::SetUp();
    g_mgr.settings.lanSupport = 1;
  }
  NetStatus status_file() {
    NetStatus n{};
    std::vector<uint8_t> b = read_file("TIRVAMGR.net");
    // Copies no more than the file holds; after a short or empty file the remaining fields stay
    // zero.
    std::memcpy(&n, b.data(), std::min(b.size(), sizeof n));
    return n;
  }
};

TEST_F(LanExchange, TheServerWritesTheStatusFileWhenTheReadingChanges) {
  network_start();
  live_update();
  ASSERT_EQ(read_file("TIRVAMGR.net").size(), 14u);
  NetStatus n = status_file();
  EXPECT_EQ(n.period, 20000);
  EXPECT_EQ(n.noInput, 0);
  EXPECT_EQ(n.hour, 12);
  EXPECT_EQ(n.year, 1997);
  EXPECT_EQ(n.month, 10);
  EXPECT_EQ(n.day, 25);

  // Emptying the file makes a rewrite visible, as the same reading written again could look like
  // the old record.
  write_file("TIRVAMGR.net", {});
  pc::script::advance_ms(2000);
  live_update();  // the same reading: the file is not rewritten
  EXPECT_TRUE(read_file("TIRVAMGR.net").empty());
  g_fake.bufferedPeriod = 19996;
  live_update();
  EXPECT_EQ(status_file().period, 19996);
}

// A flush needs both an elapsed interval and a changed reading. After the flush the interval
// starts again, which is why the change that follows at once causes no second one.
TEST_F(LanExchange, TheServerFlushesAtTheFirstChangeAfterTheRefreshInterval) {
  g_mgr.settings.tableRefreshSec = 2;
  network_start();
  live_update();
  EXPECT_EQ(g_fake.count(RES_FLUSH), 0);
  pc::script::advance_ms(2500);
  live_update();  // nothing changed: no flush yet
  EXPECT_EQ(g_fake.count(RES_FLUSH), 0);
  g_fake.bufferedPeriod = 19996;
  live_update();
  EXPECT_EQ(g_fake.count(RES_FLUSH), 1);
  g_fake.bufferedPeriod = 20000;
  live_update();
  EXPECT_EQ(g_fake.count(RES_FLUSH), 1);
}

// The closing record has 0xFFFF in both period and noInput, a pair that no longer carries the
// reading of 20000.
TEST_F(LanExchange, TheServersLastRecordSaysNoInput) {
  live_update();
  network_end();
  NetStatus n = status_file();
  EXPECT_EQ(n.period, 0xFFFF);
  EXPECT_EQ(n.noInput, 0xFFFF);
}

// One process plays both roles in turn. Clearing the reading, g_mgr.net and lastClock between them
// means that what appears afterwards was read from the file; the empty call list rules out the
// recorder as its source.
TEST_F(LanExchange, TheClientShowsTheServersReadingAndWritesNothing) {
  live_update();  // as the server
  std::vector<uint8_t> file = read_file("TIRVAMGR.net");
  live_clear();
  g_mgr.residentPresent = 0;  // now a client
  g_mgr.net = NetStatus{};
  g_fake.calls.clear();
  g_mgr.lastClock[0] = '\0';
  live_update();
  EXPECT_STREQ(g_mgr.lastReading, "50.00 ");
  EXPECT_TRUE(shows_glyph(20, '5'));
  EXPECT_NE(screen_row(10).find("12:00:00         25-10-1997"), std::string::npos);
  EXPECT_TRUE(g_fake.calls.empty());
  EXPECT_EQ(read_file("TIRVAMGR.net"), file);
  network_end();
  EXPECT_EQ(read_file("TIRVAMGR.net"), file);
}

TEST_F(LanExchange, TheClientPollsAtItsInterval) {
  g_mgr.residentPresent = 0;
  // The timer runs at about 18.2 ticks a second, so 36 ticks are 1.98 s. The pass at 500 ms falls
  // inside the interval and keeps 50.00; the one at 2500 ms is past it and reads 50.01.
  g_mgr.settings.netPollTicks = 36;  // about two seconds
  NetStatus n{};
  n.period = 20000;
  // Writes the record as the raw bytes of NetStatus, the same layout that status_file() copies
  // back.
  auto put = [&](uint16_t period) {
    n.period = period;
    const auto* p = reinterpret_cast<const uint8_t*>(&n);
    write_file("TIRVAMGR.net", std::vector<uint8_t>(p, p + sizeof n));
  };
  put(20000);
  live_update();
  EXPECT_STREQ(g_mgr.lastReading, "50.00 ");
  put(19996);
  pc::script::advance_ms(500);
  live_update();
  EXPECT_STREQ(g_mgr.lastReading, "50.00 ");
  pc::script::advance_ms(2000);
  live_update();
  EXPECT_STREQ(g_mgr.lastReading, "50.01 ");
}

TEST_F(LanExchange, AnEmptyStatusFileBlanksTheClientsReading) {
  g_mgr.residentPresent = 0;
  NetStatus n{};
  n.period = 20000;
  const auto* p = reinterpret_cast<const uint8_t*>(&n);
  write_file("TIRVAMGR.net", std::vector<uint8_t>(p, p + sizeof n));
  live_update();
  ASSERT_STREQ(g_mgr.lastReading, "50.00 ");
  // The file still exists but has no record in it. That takes the old reading off the screen,
  // whereas a file that was never there leaves the screen untouched.
  write_file("TIRVAMGR.net", {});
  pc::script::advance_ms(100);
  live_update();
  EXPECT_STREQ(g_mgr.lastReading, "");
  EXPECT_TRUE(reading_rows_blank());
}

TEST_F(LanExchange, AMissingStatusFileDrawsNothing) {
  g_mgr.residentPresent = 0;
  std::string before = pc::script::screen_dump();
  live_update();
  EXPECT_EQ(pc::script::screen_dump(), before);
}

}  // namespace
