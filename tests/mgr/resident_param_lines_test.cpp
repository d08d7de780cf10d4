/*
 * Checks the conversion between a parameter line's text and its 16-bit settings word, together
 * with the number parsing beneath it. A case takes default settings, gets the edit text the
 * operator would start from, stores an entered text and then compares both the word and the text
 * shown for it. Storing also depends on that starting text and on whether Esc ended the edit, so
 * the tests pass both. Frequencies are kept as periods in microseconds, so a higher frequency
 * means a smaller word.
 */
#include <gtest/gtest.h>

#include <string>

#include "mgr/resident/param_lines.h"
#include "mgr/shell/number_text.h"
#include "pc/cp866.h"

namespace {

// Line numbers as param_store and the text functions take them. 7 is left out because that line
// has no stored word.
enum : int {
  UPPER = 0,
  LOWER = 1,
  RATE_IN = 2,
  RATE_OUT = 3,
  DEVIATION = 4,
  NOISE = 5,
  CALIBRATION = 6,
  REFRESH = 8,
  LINES = 9,
  ASK_SHEET = 10,
  LAN = 11,
  POLL = 12
};

// Gives the raw 16 bits, so a negative calibration compares as uint16_t(-4) = 65532. The default
// branch answers for POLL and would do so for 7 too.
uint16_t word_of(const Settings& s, int line) {
  switch (line) {
    case UPPER: return s.upperThrPeriod;
    case LOWER: return s.lowerThrPeriod;
    case RATE_IN: return s.rateInCycles;
    case RATE_OUT: return s.rateOutCycles;
    case DEVIATION: return s.deviationUs;
    case NOISE: return s.noiseCutUs;
    case CALIBRATION: return uint16_t(s.calibrationUs);
    case REFRESH: return s.tableRefreshSec;
    case LINES: return s.linesPerSheet;
    case ASK_SHEET: return s.askNextSheet;
    case LAN: return s.lanSupport;
    default: return s.netPollTicks;
  }
}

// The text includes its trailing blanks, which the expected strings must therefore repeat.
std::string shown(int line, const Settings& s) {
  char buf[40];
  param_shown_text(line, s, buf, sizeof buf);
  return buf;
}

std::string edit(int line, const Settings& s) {
  char buf[40];
  param_edit_text(line, s, buf, sizeof buf);
  return buf;
}

// Entered text -> stored word -> shown text, with the edit starting from the default record.
struct EntryCase {
  int line;
  const char* entered;
  uint16_t stored;
  const char* shownAfter;
};

class ParamEntry : public ::testing::TestWithParam<EntryCase> {};

// The line and the case's place in the table: what is entered is no name.
std::string entry_case_name(const ::testing::TestParamInfo<EntryCase>& info) {
  static const char* const LINE_NAMES[] = {"Upper",    "Lower",       "RateIn", "RateOut", "Deviation",
                                           "Noise",    "Calibration", "Line7",  "Refresh", "Lines",
                                           "AskSheet", "Lan",         "Poll"};
  return std::string(LINE_NAMES[info.param.line]) + "_" + std::to_string(info.index);
}

TEST_P(ParamEntry, StoresAndShows) {
  const EntryCase& c = GetParam();
  Settings s;
  settings_defaults(&s);
  std::string started = edit(c.line, s);
  // The last argument says whether Esc ended the edit; false stands for a normal end.
  param_store(c.line, &s, c.entered, started.c_str(), false);
  EXPECT_EQ(word_of(s, c.line), c.stored);
  EXPECT_EQ(shown(c.line, s), c.shownAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParamEntry,
    ::testing::Values(EntryCase{UPPER, "120", 10000, "100.000     "},  // held at 100 Hz
                      EntryCase{UPPER, "10", 40000, "25.000     "},    // held at 25 Hz
                      EntryCase{UPPER, "abc", 40000, "25.000     "},   // no number: the lower limit
                      EntryCase{LOWER, "49.2", 20325, "49.200     "},
                      EntryCase{UPPER, " 50.5x", 19801, "50.502     "},  // reading stops at the first non-number byte
                      EntryCase{RATE_IN, "0.02", 1, "0.020     "}, EntryCase{RATE_IN, "999", 49950, "999.000     "},
                      EntryCase{RATE_OUT, "2000", 34464, "689.280     "},  // no range check: the low 16 bits
                      EntryCase{DEVIATION, "0.01", 4, "0.010    "}, EntryCase{NOISE, "0.0025", 1, "0.0025    "},
                      EntryCase{CALIBRATION, "0.01", uint16_t(-4), "0.0100    "},
                      EntryCase{CALIBRATION, "-0.01", 4, "-0.0100    "},
                      EntryCase{CALIBRATION, "0.7", uint16_t(-199), "0.4926    "},  // held at 0.5 Hz
                      EntryCase{CALIBRATION, "-3", 199, "-0.4926    "}, EntryCase{REFRESH, "  +45 s", 45, "45     "},
                      EntryCase{LINES, "x", 0, "0     "}, EntryCase{POLL, "70000", 4464, "4464     "},
                      EntryCase{POLL, "-1", 65535, "65535     "}, EntryCase{ASK_SHEET, "д"_cp, 1, "Да     "_cp},
                      EntryCase{ASK_SHEET, "Yes", 1, "Да     "_cp}, EntryCase{LAN, "Н"_cp, 0, "Нет     "_cp},
                      EntryCase{LAN, "n", 0, "Нет     "_cp}),
    entry_case_name);

// The shown text has three decimals and padding, while the edit text has two decimals and none.
TEST(ParamText, StoredThresholdShowsAndEditsInHertz) {
  Settings s;
  settings_defaults(&s);
  EXPECT_EQ(shown(UPPER, s), "50.000     ");
  EXPECT_EQ(edit(UPPER, s), "50.00");
  EXPECT_EQ(edit(RATE_IN, s), "0.00");
  EXPECT_EQ(edit(REFRESH, s), "30");
  EXPECT_EQ(edit(LAN, s), "Нет"_cp);
}

// Neither an unknown letter nor an empty text changes the word. ask_yes_no differs here: it reads
// an emptied field as yes.
TEST(ParamText, YesNoLinesKeepTheWordForOtherAnswers) {
  Settings s;
  settings_defaults(&s);
  s.askNextSheet = 1;
  param_store(ASK_SHEET, &s, "x", "Да"_cp, false);
  EXPECT_EQ(s.askNextSheet, 1);
  param_store(ASK_SHEET, &s, "", "Да"_cp, false);
  EXPECT_EQ(s.askNextSheet, 1);
}

TEST(ParamText, UnchangedDeviationKeepsItsWord) {
  // 7 µs shows as 0.017, which converted back would give 6 µs.
  for (int line : {DEVIATION, NOISE}) {
    Settings s;
    settings_defaults(&s);
    // Both words get the value, so the same loop body serves either line.
    s.deviationUs = s.noiseCutUs = 7;
    std::string started = edit(line, s);
    // Entered and starting text are equal, which must bypass the conversion whether or not Esc
    // ended the edit.
    param_store(line, &s, started.c_str(), started.c_str(), false);
    EXPECT_EQ(word_of(s, line), 7) << line;
    param_store(line, &s, started.c_str(), started.c_str(), true);
    EXPECT_EQ(word_of(s, line), 7) << line;
  }
  Settings s;
  settings_defaults(&s);
  param_store(DEVIATION, &s, "0.01", "0.000", true);  // Esc still takes a changed text
  EXPECT_EQ(s.deviationUs, 4);
}

// Calibration is the exception: Esc discards even a changed text, where the deviation line would
// take it.
TEST(ParamText, CalibrationEndedWithEscIsDropped) {
  Settings s;
  settings_defaults(&s);
  param_store(CALIBRATION, &s, "0.3", "0.0000", true);
  EXPECT_EQ(s.calibrationUs, 0);
}

// These lines convert whatever text is there when the edit ends: 120 is held at 100 Hz and becomes
// 10000 although Esc was pressed.
TEST(ParamText, OtherLinesTakeTheTextEvenOnEsc) {
  Settings s;
  settings_defaults(&s);
  param_store(UPPER, &s, "120", "50.00", true);
  param_store(REFRESH, &s, "7", "30", true);
  EXPECT_EQ(s.upperThrPeriod, 10000);
  EXPECT_EQ(s.tableRefreshSec, 7);
}

// Such words can come from a damaged file or recorder. A zero period divides to infinity, and
// -32768 is the int16_t value whose negation does not fit in 16 bits; for that one the test asks
// merely for some text.
TEST(ParamText, NonsenseWordsDoNotBreakTheDisplay) {
  Settings s{};  // a zero period cannot be shown as a frequency, but must not fail
  EXPECT_EQ(shown(UPPER, s), "inf     ");
  s.calibrationUs = int16_t(-32768);
  EXPECT_FALSE(shown(CALIBRATION, s).empty());
}

// Parsing skips leading blanks, accepts one sign, a missing integer part and an exponent, and
// stops at the first byte that does not fit: " -0.5e1z" is -5. Words keep the low 16 bits, so
// 99999999999 becomes 59391. truncate_word cuts towards zero before wrapping: -0.9 gives 0,
// 65536.5 gives 0 and -4 gives 65532.
TEST(NumberText, ParsesLikeTheCLibraryWhateverTheLocale) {
  EXPECT_DOUBLE_EQ(parse_decimal(" -0.5e1z"), -5.0);
  EXPECT_DOUBLE_EQ(parse_decimal("+.25"), 0.25);
  EXPECT_EQ(parse_decimal(""), 0.0);
  EXPECT_EQ(parse_decimal("--5"), 0.0);  // two signs are no number
  EXPECT_EQ(parse_decimal("+-5"), 0.0);
  EXPECT_EQ(parse_decimal("1e-999"), 0.0);
  EXPECT_TRUE(parse_decimal("1e999") > 1e308);
  EXPECT_EQ(parse_word(" 12x"), 12);
  EXPECT_EQ(parse_word("99999999999"), uint16_t(99999999999ull & 0xFFFF));
  EXPECT_EQ(truncate_word(-0.9), 0);
  EXPECT_EQ(truncate_word(65536.5), 0);
  EXPECT_EQ(truncate_word(-4.0), 65532);
}

}  // namespace
