// The emergency-frequency report: the lines appended to protime.txt and the status line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "graph/cursors.h"
#include "graph/dip_report.h"
#include "graph_fixture.h"
#include "pc/cp866.h"

using namespace graph_test;

namespace {

// Runs the emergency-frequency report on small day files and compares both of its results, the
// text appended to the report file and the status line. A test writes its day files, calls prepare
// to set the view, the report path and the two cursors in g_graph, and then calls
// write_dip_report. prepare must come after the fixture's SetUp, which creates the folder and
// resets that global state. Expected texts are converted to code page 866, the encoding the
// program writes.
class DipReport : public GraphFixture {
 protected:
  void SetUp() override {
    GraphFixture::SetUp();
    reportHost = hostDir / "PROTIME.TXT";  // a new DOS file gets its name in capitals
    reportDos = dos::dos_path_from_host(reportHost.string());
  }
  // The row picks the threshold: in these tests row 120 means 49.20 Hz and row 50 means 48.50 Hz,
  // a hundredth of a hertz per row. A row or column of -1 means that the cursor is not shown. The
  // path and cursors are set after view so that its setup cannot replace them.
  void prepare(const DateTime& start, const DateTime& end, int cursorRow, int cursorColumn) {
    view(start, end);
    std::snprintf(g_graph.view.report_path, sizeof g_graph.view.report_path, "%s", reportDos.c_str());
    g_graph.view.cursor_row = int16_t(cursorRow);
    g_graph.view.cursor_column = int16_t(cursorColumn);
  }
  std::string report() {
    // Binary mode keeps the \r\n line ends in the comparison. A file that does not exist reads as
    // an empty string.
    std::ifstream f(reportHost, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::string status() { return g_graph.view.status_text; }
  std::filesystem::path reportHost;
  std::string reportDos;
};

// A dip in a day view from midnight: 49.0 Hz from 08:15:02.33 until 50 Hz at 08:15:07.88.
// (Tick counts give every fifth or sixth centisecond; these two are reachable.)
const std::vector<Rec> DIP_DAY = {{0, 20000},      {540000, 20000}, {540775, period_of(49.0)},
                                  {540800, 20700}, {540876, 20000}, {600000, 20000}};

// The dip starts at the first reading below 49.20 Hz and lasts until the first one back above it;
// the reading in between, about 48.3 Hz, does not split it. From 08:15:02.33 to 08:15:07.88 is
// 5.55 s. The dip lies in column 206, so a cursor in column 10 has it to the right and the status
// line adds its length.
TEST_F(DipReport, OneDipWritesItsLineAndTotals) {
  write_day(15, 1, 2024, DIP_DAY);
  prepare(at(15, 1, 2024), at(15, 1, 2024, 24), 120, 10);  // 49.20 Hz, cursor left of the dip
  write_dip_report();
  EXPECT_EQ(report(),
            "15.01.2024               Время аварийной частоты - 49.20 Гц\r\n"
            "           8:15:02.33 -  8:15:07.88    0:00:05.55\r\n"
            "                                       0:00:05.55\r\n"_cpv);
  EXPECT_EQ(status(), "49.20 Гц tпров.сум=05.55 сек.  tпров.сок=05.55 сек. "_cpv);
}

TEST_F(DipReport, CursorRightOfTheDipShowsNoCursorDip) {
  write_day(15, 1, 2024, DIP_DAY);
  // Column 300 is 12:00, hours after the dip in column 206, so the second part of the status line
  // is left out.
  prepare(at(15, 1, 2024), at(15, 1, 2024, 24), 120, 300);
  write_dip_report();
  EXPECT_EQ(status(), "49.20 Гц tпров.сум=05.55 сек. "_cpv);
}

TEST_F(DipReport, NoDipWritesZeroTotals) {
  write_day(15, 1, 2024, {{0, 20000}, {1000, 20000}});
  prepare(at(15, 1, 2024), at(15, 1, 2024, 24), 50, -1);  // 48.50 Hz
  write_dip_report();
  EXPECT_EQ(report(),
            "15.01.2024               Время аварийной частоты - 48.50 Гц\r\n"
            "                                       0:00:00.00\r\n"_cpv);
  // A zero total is written out in the report but leaves the number empty in the status line.
  EXPECT_EQ(status(), "48.50 Гц tпров.сум= сек."_cpv);
}

TEST_F(DipReport, TwoPressesAppendTwoReports) {
  write_day(15, 1, 2024, DIP_DAY);
  prepare(at(15, 1, 2024), at(15, 1, 2024, 24), 120, 10);
  write_dip_report();
  std::string once = report();
  write_dip_report();
  EXPECT_EQ(report(), once + once);
}

TEST_F(DipReport, DipOverMidnightBelongsToTheDayItEnds) {
  // A day view from 12:00; the dip runs from 23:59:00 to 00:01:00 of the next day.
  uint32_t a = ticks_at(23 * CS_PER_HOUR + 59 * CS_PER_MINUTE), b = ticks_at(CS_PER_MINUTE);
  write_day(15, 1, 2024, {{ticks_at(13 * CS_PER_HOUR), 20000}, {a, PERIOD_NO_VOLTAGE}});
  write_day(16, 1, 2024, {{0, PERIOD_NO_VOLTAGE}, {b, 20000}});
  prepare(at(15, 1, 2024, 12), at(16, 1, 2024, 12), 120, -1);
  write_dip_report();
  char from[16], to[16], len[16];
  // The report gives times as offsets from the view's start, not as clock times. With a start at
  // 12:00, the evening loses 12 hours and the next morning gains 12, so 00:01 becomes about 12:01.
  uint32_t startOff = uint32_t(ticks_to_cs(a)) - 12 * CS_PER_HOUR;
  uint32_t endOff = uint32_t(ticks_to_cs(b)) + 12 * CS_PER_HOUR;
  format_offset(from, sizeof from, startOff);
  format_offset(to, sizeof to, endOff);
  format_offset(len, sizeof len, endOff - startOff);
  std::string expected = std::string("15.01.2024               Время аварийной частоты - 49.20 Гц\r\n"_cpv) +
                         "                                       0:00:00.00\r\n" +
                         std::string("16.01.2024               Время аварийной частоты - 49.20 Гц\r\n"_cpv) +
                         "          " + from + " - " + to + "   " + len + "\r\n" +
                         "                                      " + len + "\r\n";
  EXPECT_EQ(report(), expected);
  EXPECT_STREQ(from, "11:59:00.01");  // the first tick at or after 23:59:00, from the 12:00 start
}

// Leading units that are zero are left out, and below one second only the hundredths remain.
// 372304 is 1 h (360000), 2 min (12000) and 3.04 s. Hours are not carried into days, so 90000000
// gives 250 h.
TEST_F(DipReport, DurationsInParts) {
  struct PartsCase {
    uint32_t cs;
    const char* text;
  };
  const PartsCase cases[] = {
      {0, " сек."},
      {556, "05.56 сек. "},
      {7, ".07 сек. "},
      {372304, "1 ч. 02 мин. 03.04 сек. "},
      {6000, "01 мин. 00.00 сек. "},
      {90000000, "250 ч. 00 мин. 00.00 сек. "},
  };
  for (const PartsCase& c : cases) {
    // The function appends to the text already there, so the buffer has to begin as an empty
    // string.
    char out[96] = {};
    append_duration_parts(out, sizeof out, c.cs);
    EXPECT_EQ(std::string(out), cp866::from_utf8(c.text)) << c.cs;
  }
}

TEST_F(DipReport, WithoutTheHorizontalCursorNothingHappens) {
  write_day(15, 1, 2024, DIP_DAY);
  prepare(at(15, 1, 2024), at(15, 1, 2024, 24), -1, -1);
  // A known text in the status line shows that the call leaves it alone, as well as writing no
  // file.
  set_status_text("x");
  write_dip_report();
  EXPECT_FALSE(std::filesystem::exists(reportHost));
  EXPECT_EQ(status(), "x");
}

TEST_F(DipReport, UnwritableReportStillShowsTheResult) {
  write_day(15, 1, 2024, DIP_DAY);
  // A directory of that name makes opening the report for writing fail, yet the status line must
  // be the same as with a writable file.
  std::filesystem::create_directory(reportHost);  // a folder where the file should be
  prepare(at(15, 1, 2024), at(15, 1, 2024, 24), 120, 10);
  write_dip_report();
  EXPECT_EQ(status(), "49.20 Гц tпров.сум=05.55 сек.  tпров.сок=05.55 сек. "_cpv);
  EXPECT_TRUE(std::filesystem::is_directory(reportHost));
}

}  // namespace
