// The viewer window as the operator uses it: fields, table, clicks, F3 and F4.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <list>
#include <sstream>

#include "mgr/logview/launch.h"
#include "mgr/logview/log_viewer.h"
#include "mgr/logview/logview_state.h"
#include "mgr/shell/help_pages.h"
#include "mgr/shell/mgr_state.h"
#include "mgr/shell/settings.h"
#include "pc/cp866.h"
#include "pc/machine.h"
#include "tests/mgr/logview_fixture.h"
#include "textui/input.h"
#include "textui/textui_state.h"

namespace {

using pc::script::keys;
using pc::script::type;

class LogViewer : public MgrTest {
 protected:
  void SetUp() override {
    MgrTest::SetUp();
    logview_reset();
    settings_defaults(&g_mgr.settings);
    use_program_paths();
    pc::script::set_date(1997, 10, 25);
    mouse_control(MOUSE_INIT);
    std::filesystem::create_directories(host("D"));
  }
  void write_day(const std::string& name, int n) {
    std::ofstream f(host("D/" + name), std::ios::binary);
    for (int i = 0; i < n; ++i) {
      const uint32_t t = uint32_t(1000 + 20 * i);
      const char b[6] = {char(t), char(t >> 8), char(t >> 16), char(t >> 24), char(0x84), char(0x4E)};
      f.write(b, 6);
    }
  }
  // A stand-in program beside tirvamgr that writes its arguments to args.txt.
  void fake_program(const std::string& name) {
    std::ofstream(host(name)) << "#!/bin/sh\necho \"$@\" > '" << host("args.txt") << "'\n";
    chmod(host(name).c_str(), 0755);
  }
  std::string args() const {
    std::ifstream f(host("args.txt"));
    std::string s;
    std::getline(f, s);
    return s;
  }
  // A field's text on the screen: viewer rows and columns are one in from the corner.
  static std::string shown(int row, int col, int len) { return cells(row + 1, col + 1, len); }
  // The text of a viewer field once the keys before were handled.
  void snap(std::string* out, int row, int col, int len) {
    pc::script::wait_ms(2);
    snaps_.push_back(Snap{out, row, col, len});
    pc::script::call(
        [](void* a) {
          Snap* x = static_cast<Snap*>(a);
          *x->out = shown(x->row, x->col, x->len);
        },
        &snaps_.back());
  }

 private:
  struct Snap {
    std::string* out;
    int row, col, len;
  };
  std::list<Snap> snaps_;
};

TEST_F(LogViewer, FirstOpeningShowsTodayTheWholeDayAndTheSettingsRange) {
  std::string dates, times, freqs, title;
  snap(&dates, 3, 44, 25);
  snap(&times, 7, 44, 19);  // two values of "%02u:%02u:%02u " ten columns apart
  snap(&freqs, 11, 44, 15);
  keys({KEY_ESC});
  run_log_viewer();
  EXPECT_EQ(dates, "25.10.1997    25.10.1997 ");
  EXPECT_EQ(times, "00:00:00  24:00:00 ");
  EXPECT_EQ(freqs, "47.00     50.00");
  EXPECT_EQ(g_tui.helpText, VIEWER_HELP_PAGE);
  EXPECT_EQ(g_mgr.viewer.startDate.day, 25);
  EXPECT_EQ(pc::script::cell(4, 45) & 0xFF, ' ');  // the screen under the viewer is back
}

TEST_F(LogViewer, EnterOpensTheStartDaysTableAndEscComesBack) {
  write_day("19971025.frq", 30);
  std::string firstRow, frame, frameAfter;
  keys({KEY_ENTER});
  pc::script::wait_ms(2);
  pc::script::call([](void* s) { *static_cast<std::string*>(s) = cells(5, 6, 10); }, &firstRow);
  pc::script::call([](void* s) { *static_cast<std::string*>(s) = std::to_string(pc::script::attr_at(1, 3)); }, &frame);
  keys({KEY_ESC});  // back to the start day
  pc::script::wait_ms(2);
  pc::script::call([](void* s) { *static_cast<std::string*>(s) = std::to_string(pc::script::attr_at(1, 3)); },
                   &frameAfter);
  keys({KEY_ESC});
  run_log_viewer();
  EXPECT_EQ(firstRow, tick_time_text(1000 + 20 * 13));
  EXPECT_EQ(frame, std::to_string(0x78));  // the light band of browse mode
  EXPECT_EQ(frameAfter, std::to_string(0x3F));
  EXPECT_STREQ(g_mgr.dayFilePath, "C:\\D\\19971025.frq");
  EXPECT_EQ(g_lv.cursor.handle, -1);
}

TEST_F(LogViewer, EnteredValuesAreNormalised) {
  // 31 April, 25:75:00 and 20 Hz .. 120 Hz; full fields move on by themselves.
  type("3104");
  keys({KEY_DOWN});  // from field 3 to the start hour
  type("2575");
  keys({KEY_DOWN});  // from field 9 to the minimum frequency
  keys({KEY_END});
  for (int i = 0; i < 5; ++i) keys({KEY_BACKSPACE});
  type("20");
  keys({KEY_TAB});
  keys({KEY_END});
  for (int i = 0; i < 5; ++i) keys({KEY_BACKSPACE});
  type("120");
  keys({KEY_TAB});
  std::string dates, times, freqs;
  snap(&dates, 3, 44, 11);
  snap(&times, 7, 44, 9);
  snap(&freqs, 11, 44, 16);
  keys({KEY_ESC});
  run_log_viewer();
  EXPECT_EQ(dates, "01.05.1997 ");
  EXPECT_EQ(times, "24:00:00 ");
  EXPECT_EQ(freqs, "25.00     100.00");
  EXPECT_EQ(g_mgr.settings.filterMaxPeriod, 40000);
  EXPECT_EQ(g_mgr.settings.filterMinPeriod, 10000);
}

TEST_F(LogViewer, MinutesAboveFiftyNineBecomeFiftyNine) {
  keys({KEY_DOWN});  // field 7
  type("1275");
  std::string times;
  snap(&times, 7, 44, 9);
  keys({KEY_ESC});
  run_log_viewer();
  EXPECT_EQ(times, "12:59:00 ");
}

TEST_F(LogViewer, AClickOnAFieldMovesTheFocusThere) {
  pc::script::click(8, 48);  // the start minute (field 8)
  pc::script::wait_ms(5);
  type("07");
  keys({KEY_ESC});
  run_log_viewer();
  EXPECT_EQ(g_mgr.viewer.startTime.minute, 7);
  EXPECT_EQ(g_mgr.viewer.startTime.hour, 0);
}

TEST_F(LogViewer, AClickOnTheWindowFrameClosesTheViewer) {
  pc::script::click(0, 70);
  run_log_viewer();
  EXPECT_FALSE(pc::script::exhausted());
}

TEST_F(LogViewer, AMissingDayGoesBackToTheStartDay) {
  keys({KEY_ENTER, KEY_ENTER});  // no file: ПРОДОЛЖИТЬ
  type("26");
  keys({KEY_ESC});
  run_log_viewer();
  EXPECT_EQ(g_mgr.viewer.startDate.day, 26);
}

TEST_F(LogViewer, F3StartsTheGraphProgramWithTheRange) {
  fake_program("tirvaplt");
  g_mgr.viewer.startDate = DayDate{1997, 24, 10};
  g_mgr.viewer.endDate = DayDate{1997, 25, 10};
  g_mgr.viewer.startTime = DayTime{12, 0, 0};
  g_mgr.viewer.endTime = DayTime{6, 30, 0};
  keys({KEY_DOWN, KEY_F3});  // from field 7: the focus goes back to the start day
  type("3");
  keys({KEY_ESC});
  run_log_viewer();
  EXPECT_EQ(args(), "24/10/1997 12:00:00 25/10/1997 06:30:00 50.00 49.20");
  EXPECT_EQ(g_mgr.viewer.startDate.day, 3);
}

TEST_F(LogViewer, F3PassesARolledOverDate) {
  fake_program("tirvaplt");
  g_mgr.viewer.startDate = DayDate{1997, 31, 9};
  keys({KEY_F3, KEY_ESC});
  run_log_viewer();
  EXPECT_EQ(args(), "01/10/1997 00:00:00 25/10/1997 24:00:00 50.00 49.20");
}

TEST_F(LogViewer, F4ComposesTheExportLineAndRunsTirvadrwWhenItIsThere) {
  keys({KEY_F4, KEY_ESC});
  run_log_viewer();
  EXPECT_STREQ(g_lv.exportLine, "tirvadrw.exe 25.10.1997  1572998 0 50000 46996");
  EXPECT_EQ(args(), "");  // nothing ran

  fake_program("tirvadrw");
  keys({KEY_F4, KEY_ESC});
  run_log_viewer();
  EXPECT_EQ(args(), "25.10.1997 1572998 0 50000 46996");
}

TEST_F(LogViewer, AFilePickedForAMissingDayIsOpenedAndKeepsItsFolder) {
  std::filesystem::create_directories(host("OLD"));
  write_day("19971025.frq", 0);
  std::filesystem::rename(host("D/19971025.frq"), host("OLD/19971020.frq"));
  std::string firstRow;
  keys({KEY_ENTER});             // no file for today in C:\D
  keys({KEY_RIGHT, KEY_ENTER});  // ОТМЕНИТЬ: the file picker
  pc::script::wait_ms(5);
  type("C:\\OLD");
  keys({KEY_ENTER, KEY_ENTER});  // directory, mask
  pc::script::wait_ms(5);
  keys({KEY_DOWN, KEY_ENTER});  // past "..": the only day file
  pc::script::wait_ms(5);
  keys({KEY_ESC});  // the (empty) table: back to the start day
  pc::script::wait_ms(5);
  type("21");
  keys({KEY_ENTER, KEY_ENTER});  // no such day there either: ПРОДОЛЖИТЬ
  pc::script::wait_ms(5);
  keys({KEY_ESC});
  run_log_viewer();
  EXPECT_EQ(g_mgr.viewer.endDate.day, 20);
  EXPECT_EQ(g_mgr.viewer.startDate.day, 21);
  EXPECT_EQ(g_mgr.viewer.startDate.month, 10);
  EXPECT_STREQ(g_mgr.dayFilePath, "C:\\OLD\\19971021.frq");
}

TEST(LogLaunch, CommandLinesOfTheExamples) {
  ViewerState v;
  Settings s;
  settings_defaults(&s);
  v.startDate = v.endDate = DayDate{1997, 25, 10};
  LaunchCommand c;
  graph_command("C:\\TIRVA\\", v, s, &c);
  EXPECT_STREQ(c.text, "C:\\TIRVA\\tirvaplt.exe 25/10/1997 00:00:00 25/10/1997 24:00:00 50.00 49.20");
  ASSERT_EQ(c.argc, 6);
  EXPECT_STREQ(c.args[3], "24:00:00");

  // A folder with blanks or shell characters stays one path: the arguments are separate.
  graph_command("C:\\A B;X\\", v, s, &c);
  EXPECT_STREQ(c.args[0], "25/10/1997");

  export_command(DayDate{1997, 25, 10}, clock_to_ticks(12, 0, 0), clock_to_ticks(24, 0, 0), s, &c);
  EXPECT_STREQ(c.text, "tirvadrw.exe 25.10.1997  1572998 786499 50000 46996");
  ASSERT_EQ(c.argc, 5);
  EXPECT_STREQ(c.args[0], "25.10.1997");
  EXPECT_STREQ(c.args[4], "46996");
  EXPECT_EQ(filter_mhz(0), 99999u);
}

TEST_F(LogViewer, ChoosingADayFileSetsBothDates) {
  write_day("19971020.frq", 1);
  write_day("19971025.frq", 1);
  // Directory and mask as offered; the list holds "..", then the newest day first.
  keys({KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER});
  choose_day_file();
  EXPECT_STREQ(g_mgr.dayFilePath, "C:\\D\\19971025.frq");
  EXPECT_EQ(g_mgr.viewer.startDate.day, 25);
  EXPECT_EQ(g_mgr.viewer.endDate.month, 10);
  EXPECT_EQ(g_mgr.viewer.endDate.year, 1997);

  char before[sizeof g_mgr.dayFilePath];
  std::memcpy(before, g_mgr.dayFilePath, sizeof before);
  keys({KEY_ESC});  // left without a choice: nothing changes
  choose_day_file();
  EXPECT_STREQ(g_mgr.dayFilePath, before);
}

}  // namespace
