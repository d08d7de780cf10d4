/*
 * Prepares the log viewer for a test, writes its day file and reads the table back from screen
 * cells. Readings are encoded to bytes and written straight to the host file, which the viewer
 * then opens through its DOS path. Keys and snapshots are queued as script steps before browse()
 * is called; while the table runs, the snapshot steps add to shots, which the test examines
 * afterwards.
 */
#include "tests/mgr/logview_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "mgr/logview/browse_table.h"
#include "mgr/logview/day_file.h"
#include "mgr/logview/logview_state.h"
#include "mgr/logview/viewer_window.h"
#include "mgr/shell/mgr_state.h"
#include "mgr/shell/settings.h"
#include "pc/machine.h"
#include "textui/input.h"

namespace {

// Absolute screen positions of the table. They must follow the viewer's window layout, or
// table_now() reads the wrong cells.
constexpr int TABLE_TOP = 5, TIME_COL = 6, BAR_COL = 29;

// Each record takes six bytes, low byte first: tick 1000 with period 20100 becomes E8 03 00 00 84
// 4E. An extra of 1 to 5 adds filler bytes that stand for an unfinished record.
void encode(const std::vector<FreqRecord>& recs, int extra, std::string* out) {
  for (const FreqRecord& r : recs) {
    const uint8_t b[6] = {uint8_t(r.ticks),       uint8_t(r.ticks >> 8), uint8_t(r.ticks >> 16),
                          uint8_t(r.ticks >> 24), uint8_t(r.periodUs),   uint8_t(r.periodUs >> 8)};
    out->append(reinterpret_cast<const char*>(b), 6);
  }
  out->append(std::string(size_t(extra), '\x11'));
}

}  // namespace

std::string cells(int row, int col, int len) {
  std::string s;
  // The low byte of a cell is its character; the mask drops the attribute.
  for (int c = col; c < col + len; ++c) s += char(pc::script::cell(row, c) & 0xFF);
  return s;
}

// Creates only the folder, so the day file is missing until a test writes it. The filter is set
// after the default settings, and tests that change a period limit call filter_set() again.
void LogViewTest::SetUp() {
  MgrTest::SetUp();
  logview_reset();
  settings_defaults(&g_mgr.settings);
  std::filesystem::create_directories(host("D"));
  std::snprintf(g_mgr.dayFilePath, sizeof g_mgr.dayFilePath, "C:\\D\\19971025.frq");
  mouse_control(MOUSE_INIT);
  ASSERT_TRUE(viewer_windows_open());
  filter_set(0, 1572998);
}

void LogViewTest::TearDown() {
  close_day_file();
  viewer_windows_close();
  MgrTest::TearDown();
}

std::vector<FreqRecord> LogViewTest::readings(int n, uint16_t period) {
  std::vector<FreqRecord> v;
  for (int i = 0; i < n; ++i) v.push_back(FreqRecord{uint32_t(1000 + 20 * i), period});
  return v;
}

void LogViewTest::write_day(const std::vector<FreqRecord>& recs, int extra) {
  std::string bytes;
  encode(recs, extra, &bytes);
  std::ofstream(host("D/19971025.frq"), std::ios::binary | std::ios::trunc) << bytes;
}

// New bytes follow directly after whatever the file ends with, so records appended after a torn
// one no longer start at a multiple of six. The temporary stream closes at the end of the
// statement, which puts the data in the file before the viewer reads on.
void LogViewTest::append_day(const std::vector<FreqRecord>& recs, int extra) {
  std::string bytes;
  encode(recs, extra, &bytes);
  std::ofstream(host("D/19971025.frq"), std::ios::binary | std::ios::app) << bytes;
}

void LogViewTest::append_bytes(const std::string& bytes) {
  std::ofstream(host("D/19971025.frq"), std::ios::binary | std::ios::app) << bytes;
}

std::string LogViewTest::bytes_of(const FreqRecord& r) {
  std::string s;
  encode({r}, 0, &s);
  return s;
}

std::string LogViewTest::time_of(uint32_t ticks) { return tick_time_text(ticks); }

std::string tick_time_text(uint32_t ticks) {
  ClockTime c = ticks_to_clock(ticks);
  char t[32];
  std::snprintf(t, sizeof t, "%02u:%02u:%02u.%u", c.hours, c.minutes, c.seconds, c.tenths);
  return t;
}

std::vector<std::string> LogViewTest::times_of(const std::vector<FreqRecord>& recs, int first, int count) {
  std::vector<std::string> v;
  for (int i = first; i < first + count; ++i) v.push_back(time_of(recs[size_t(i)].ticks));
  return v;
}

TableShot LogViewTest::table_now() {
  TableShot s;
  for (int r = 0; r < g_lv.tableRows; ++r) {
    std::string t = cells(TABLE_TOP + r, TIME_COL, 10);
    // Blank rows are skipped, so an index into times is not always a screen row, while the bar is
    // counted on every row.
    if (t != std::string(10, ' ')) s.times.push_back(t);
    s.bar += (pc::script::cell(TABLE_TOP + r, BAR_COL) & 0xFF) == 0xB1;
  }
  s.atTop = g_lv.flags.atTop;
  s.atBottom = g_lv.flags.atBottom;
  return s;
}

void LogViewTest::keys_then_shot(std::initializer_list<uint16_t> k) {
  pc::script::keys(k);
  shot_now();
}

void LogViewTest::shot_now() {
  // The pause ends only after the keys before it were handled and the table's wait
  // went once round (where it refreshes).
  pc::script::wait_ms(2);
  // The callback takes a plain function and a pointer, hence the cast back from void*. It runs
  // later, so the fixture must still exist when the script reaches it.
  pc::script::call([](void* self) { static_cast<LogViewTest*>(self)->shots.push_back(table_now()); }, this);
}

int LogViewTest::browse() {
  if (open_day_file(0) != OPEN_OK) return -1000;
  // Both lists end with 0, and their order fixes the result codes: Right is scan index 0, Left 1,
  // F2 to F4 2 to 4.
  static const char exitChars[] = {0x1B, 0x09, 0};
  static const char exitScans[] = {SCAN_RIGHT, SCAN_LEFT, SCAN_F2, SCAN_F3, SCAN_F4, 0};
  return browse_table(&g_lv.table, VIEWER_ATTR, 1, exitChars, exitScans);
}
