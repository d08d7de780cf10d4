// The printout of the table, byte for byte: heading, one and two columns, sheets, Esc.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mgr/logview/day_file.h"
#include "mgr/logview/logview_state.h"
#include "mgr/logview/print_table.h"
#include "mgr/shell/mgr_state.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/platform_config.h"
#include "tests/mgr/logview_fixture.h"
#include "textui/input.h"

namespace {

using pc::script::keys;

const std::string M = "      ";  // the margin

class LogPrint : public LogViewTest {
 protected:
  // Sends the printer's output to a host file and sets the dates that the heading prints. The base
  // set-up runs first because it prepares the folders and the viewer state used here.
  void SetUp() override {
    LogViewTest::SetUp();
    pc::PlatformConfig cfg = pc::platform_config();
    cfg.prn = "file:" + host("prn.out");
    pc::platform_config_set(cfg);
    g_mgr.viewer.startDate = DayDate{1997, 25, 10};
    g_mgr.viewer.endDate = g_mgr.viewer.startDate;
  }
  // If the printer file was never created, the result is an empty string, which the tests take as
  // "nothing printed".
  std::string printed() const {
    std::ifstream f(host("prn.out"), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Six lines, counting the blank first and last ones; the column titles make the seventh. The
  // upper limit follows filterMinPeriod: 1000000 / 20000 is 50.00 and 1000000 / 19000 is 52.63.
  static std::string heading(const std::string& maxHz = "50.00") {
    return "\r\n" + M + "РЕЗУЛЬТАТЫ ИЗМЕРЕНИЙ ЧАСТОТЫ СИЛОВОЙ СЕТИ\r\n"_cpv.data() + M + "Дата: 25.10.1997 \r\n"_cp +
           M + "Интервал времени: 00:00:00  - 24:00:00 \r\n"_cp + M + "Интервал частот (Гц): 47.00   - "_cp + maxHz +
           "  \r\n" + "\r\n";
  }
  static std::string closing() { return M + "--- Конец печати ---\r\n\f"_cp; }
  static std::string two_header() { return M + "  Время     Частота     Время     Частота\r\n"_cp; }
  // A line of the two-column layout for plain readings of 49.751 Hz.
  std::string pair(const std::vector<FreqRecord>& r, int left, int right = -1) const {
    // 49.751 is 1000000 / 20100. The two places after a left-hand value hold " *" or blanks, so a
    // line without a right half still ends in two blanks, and a full line has four between its
    // halves.
    std::string s = M + time_of(r[size_t(left)].ticks) + "  49.751";
    if (right >= 0) return s + "    " + time_of(r[size_t(right)].ticks) + "  49.751\r\n";
    return s + "  \r\n";
  }
};

TEST_F(LogPrint, OneColumnMarksReadingsOutsideTheThresholds) {
  g_mgr.settings.linesPerSheet = 0;        // no sheets and no buffer: one column
  g_mgr.settings.filterMinPeriod = 19000;  // up to 52.63 Hz
  filter_set(0, 1572998);
  // The marks use narrower limits than the filter: 49.200 and 50.025 Hz are printed with a star,
  // and 49.751 without. The last reading, 25000 or 40 Hz, is below the filter's 47 Hz and is left
  // out.
  write_day({{1000, 20100}, {1020, 20325}, {1040, 19990}, {1060, PERIOD_NO_VOLTAGE}, {1080, 25000}});
  keys({KEY_ENTER});
  EXPECT_EQ(print_table(), 1);
  EXPECT_EQ(printed(), heading("52.63") + M + "  Время  Частота\r\n"_cp + M + "00:00:55.4  49.751\r\n" + M +
                           "00:00:56.5  49.200 *\r\n" + M + "00:00:57.6  50.025 *\r\n" + M + "00:00:58.7  " +
                           "Нет Uвх"_cp + "\r\n" + closing());
  EXPECT_EQ(g_lv.cursor.handle, -1);
  EXPECT_EQ(cells(21, 46, 12), std::string(12, ' '));  // the progress is erased
}

TEST_F(LogPrint, TwoColumnsOfAShortFileFillOnlyTheLeftOne) {
  g_mgr.settings.filterMinPeriod = 19000;  // up to 52.63 Hz
  filter_set(0, 1572998);
  write_day({{1000, 20100}, {1020, 20325}, {1060, PERIOD_NO_VOLTAGE}});
  keys({KEY_ENTER});
  EXPECT_EQ(print_table(), 1);
  EXPECT_EQ(printed(), heading("52.63") + two_header() + M + "00:00:55.4  49.751  \r\n" + M +
                           "00:00:56.5  49.200 *\r\n" + M + "00:00:58.7  " + "Нет Uвх"_cp + "\r\n" + closing());
}

TEST_F(LogPrint, TwoColumnsRightSideAndMarks) {
  g_mgr.settings.filterMinPeriod = 19000;  // up to 52.63 Hz
  filter_set(0, 1572998);
  // Records run down the left column before the right one begins, so 1060 stands beside 1000. Six
  // records fill the sheet exactly, which sends the closing line to sheet 2.
  write_day({{1000, 20100},
             {1020, 20325},
             {1040, PERIOD_NO_VOLTAGE},
             {1060, 20325},
             {1080, PERIOD_NO_VOLTAGE},
             {1100, 20100}});
  g_mgr.settings.linesPerSheet = 10;  // seven heading lines leave three per column
  keys({KEY_ENTER});
  print_table();
  EXPECT_EQ(printed(), heading("52.63") + two_header() + M + "00:00:55.4  49.751    00:00:58.7  49.200 *\r\n" + M +
                           "00:00:56.5  49.200 *  00:00:59.8  " + "Нет Uвх"_cp + "\r\n" + M + "00:00:57.6  " +
                           "Нет Uвх"_cp + "  00:01:00.9  49.751\r\n" + "\f" + M + "Лист 2\r\n\r\n"_cp + closing());
}

TEST_F(LogPrint, SheetsOfSixtyLinesHold53And58RecordsPerColumn) {
  // The first sheet loses seven lines of its sixty to the heading and column titles, leaving 53.
  // Later sheets lose two to their number and a blank line, leaving 58. The five records left over
  // stay in the left column of sheet 3.
  auto recs = readings(53 * 2 + 58 * 2 + 5);
  write_day(recs);
  keys({KEY_ENTER});
  print_table();
  std::string expected = heading() + two_header();
  for (int i = 0; i < 53; ++i) expected += pair(recs, i, 53 + i);
  expected += "\f" + M + "Лист 2\r\n\r\n"_cp;
  for (int i = 0; i < 58; ++i) expected += pair(recs, 106 + i, 164 + i);
  expected += "\f" + M + "Лист 3\r\n\r\n"_cp;
  for (int i = 0; i < 5; ++i) expected += pair(recs, 222 + i);
  EXPECT_EQ(printed(), expected + closing());
}

TEST_F(LogPrint, AFullLastSheetEndsWithTheClosingLineOnANewSheet) {
  // 106 records are exactly two columns of 53, so no line is left on the first sheet for the
  // closing text.
  auto recs = readings(53 * 2);
  write_day(recs);
  keys({KEY_ENTER});
  print_table();
  std::string expected = heading() + two_header();
  for (int i = 0; i < 53; ++i) expected += pair(recs, i, 53 + i);
  EXPECT_EQ(printed(), expected + "\f" + M + "Лист 2\r\n\r\n"_cp + closing());
}

TEST_F(LogPrint, SheetsTooShortForColumnsPrintEveryRecordInOne) {
  // The first sheet break comes on line 2 of the heading; no later sheet has room.
  auto recs = readings(4);
  write_day(recs);
  g_mgr.settings.linesPerSheet = 2;
  keys({KEY_ENTER});
  print_table();
  std::string expected = heading();
  // The search starts at 2 to skip the heading's opening line break, so the sheet break goes in
  // after the title, which is the second line.
  expected.insert(expected.find("\r\n", 2) + 2, "\f" + M + "Лист 2\r\n\r\n"_cp);
  expected += M + "  Время  Частота\r\n"_cp;
  for (const FreqRecord& r : recs) expected += M + time_of(r.ticks) + "  49.751\r\n";
  EXPECT_EQ(printed(), expected + closing());
}

TEST_F(LogPrint, AFilterThatPassesNothingPrintsHeadingAndClosing) {
  // A period of 25000 is 40 Hz, below the filter's 47 Hz. The column titles are printed although
  // no record follows.
  write_day(readings(10, 25000));
  keys({KEY_ENTER});
  print_table();
  EXPECT_EQ(printed(), heading() + two_header() + closing());
}

TEST_F(LogPrint, NoAnswerPrintsNothing) {
  write_day(readings(3));
  keys({'n', KEY_ENTER});
  EXPECT_EQ(print_table(), 1);
  keys({KEY_ESC});
  EXPECT_EQ(print_table(), 1);
  EXPECT_EQ(printed(), "");
  // The question comes before the day file is opened, so neither "no" nor Esc counts as an
  // opening.
  EXPECT_EQ(g_lv.opens, 0u);
}

TEST_F(LogPrint, NoNextSheetStopsWithoutTheClosingLine) {
  auto recs = readings(20);
  write_day(recs);
  g_mgr.settings.linesPerSheet = 10;
  g_mgr.settings.askNextSheet = 1;
  keys({KEY_ENTER});
  pc::script::wait_ms(1);  // the answer comes after the lines typed ahead were checked
  keys({'n', KEY_ENTER});
  print_table();
  // Three lines in two columns take records 0 to 5. The form feed has already gone out when "no"
  // is answered; the other 14 records and the closing line are not printed.
  EXPECT_EQ(printed(), heading() + two_header() + pair(recs, 0, 3) + pair(recs, 1, 4) + pair(recs, 2, 5) + "\f");
  EXPECT_EQ(g_lv.cursor.handle, -1);
}

TEST_F(LogPrint, EscAsksWhetherToStop) {
  auto recs = readings(4);
  write_day(recs);
  g_mgr.settings.linesPerSheet = 0;
  std::string all = heading() + M + "  Время  Частота\r\n"_cp;
  for (auto& r : recs) all += M + time_of(r.ticks) + "  49.751\r\n";

  // The Esc waits in the queue until printing checks for keys. After "no" every record must still
  // appear once, in order.
  keys({KEY_ENTER, KEY_ESC});  // Esc typed ahead; "no": printing goes on without loss
  pc::script::wait_ms(1);
  keys({'n', KEY_ENTER});
  print_table();
  EXPECT_EQ(printed(), all + closing());

  // Removes the first printout, so that the second comparison sees only the output of its own run.
  std::remove(host("prn.out").c_str());
  keys({KEY_ENTER, KEY_ESC});  // "yes": the closing line at once
  pc::script::wait_ms(1);
  keys({KEY_ENTER});
  print_table();
  // The waiting Esc is noticed before the first record, so the closing line directly follows the
  // column titles.
  EXPECT_EQ(printed(), heading() + M + "  Время  Частота\r\n"_cp + closing());
}

TEST_F(LogPrint, AMissingDayFileGoesWhereTheMessageSays) {
  // No test data was written, so opening fails once printing is confirmed. Right and Enter then
  // pick another button of the message, and its choice comes back as 16.
  keys({KEY_ENTER, KEY_RIGHT, KEY_ENTER});
  EXPECT_EQ(print_table(), 16);
  EXPECT_EQ(printed(), "");
}

TEST_F(LogPrint, APrinterThatCannotBeReachedEndsThePrintout) {
  pc::PlatformConfig cfg = pc::platform_config();
  // The folder does not exist, so the output file cannot be created. The day file must be closed
  // all the same, which the handle of -1 shows.
  cfg.prn = "file:" + host("no/such/dir/prn.out");
  pc::platform_config_set(cfg);
  write_day(readings(3));
  keys({KEY_ENTER});
  EXPECT_EQ(print_table(), 1);
  EXPECT_EQ(g_lv.cursor.handle, -1);
}

}  // namespace
