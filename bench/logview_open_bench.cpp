// The log table on a dense day (4 320 000 readings, 25.9 MB) on the scripted machine:
// opening it with a filter that passes nothing (every record is examined, twice: from
// the end and from the start), and paging through it with the whole day passing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mgr/logview/browse_table.h"
#include "mgr/logview/day_file.h"
#include "mgr/logview/logview_state.h"
#include "mgr/logview/viewer_window.h"
#include "mgr/shell/mgr_state.h"
#include "mgr/shell/settings.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/platform_config.h"
#include "textui/input.h"
#include "textui/textui_state.h"

namespace {

constexpr uint32_t RECORDS = 4320000;
const char EXIT_CHARS[] = {0x1B, 0x09, 0};
const char EXIT_SCANS[] = {SCAN_RIGHT, SCAN_LEFT, SCAN_F2, SCAN_F3, SCAN_F4, 0};

// A drive C on a scratch folder holding D\20240131.frq, and the viewer's windows open.
struct Installation {
  std::string dir;
  Installation() {
    char tmpl[] = "/tmp/logview_benchXXXXXX";
    dir = mkdtemp(tmpl);
    std::string d = dir + "/D";
    mkdir_or_die(d);
    std::vector<uint8_t> b(size_t(RECORDS) * 6);
    for (uint32_t i = 0; i < RECORDS; ++i) {
      uint32_t ticks = uint32_t(uint64_t(i) * TICKS_PER_DAY / RECORDS);
      uint16_t period = uint16_t(19900 + i % 200);
      uint8_t* r = &b[size_t(i) * 6];
      for (int k = 0; k < 4; ++k) r[k] = uint8_t(ticks >> (8 * k));
      r[4] = uint8_t(period);
      r[5] = uint8_t(period >> 8);
    }
    FILE* f = std::fopen((d + "/20240131.frq").c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);

    pc::PlatformConfig cfg;
    cfg.drives.push_back(pc::DriveConfig{'C', dir, false, false});
    pc::platform_config_set(cfg);
    dos::dos_reset();
    pc::machine_start_scripted();
    textui_reset();
    mgr_reset();
    settings_defaults(&g_mgr.settings);
    logview_reset();
    std::snprintf(g_mgr.dayFilePath, sizeof g_mgr.dayFilePath, "C:\\D\\20240131.frq");
    viewer_windows_open();
  }
  ~Installation() {
    viewer_windows_close();
    dos::dos_reset();
    std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cleanup of %s failed\n", dir.c_str());
  }
  static void mkdir_or_die(const std::string& d) {
    if (std::system(("mkdir -p '" + d + "'").c_str()) != 0) std::abort();
  }
};

Installation& installation() {
  static Installation i;
  return i;
}

int browse_until_esc() {
  pc::script::keys({KEY_ESC});
  if (open_day_file(0) != OPEN_OK) return 0;
  int r = browse_table(&g_lv.table, VIEWER_ATTR, 1, EXIT_CHARS, EXIT_SCANS);
  close_day_file();
  return r;
}

// Opening the table at its end with no passing record: the empty table.
void BM_OpenEmptyFilter(benchmark::State& state) {
  installation();
  filter_set(0, 1572998);
  g_lv.filter.filterMinPeriod = 30000;  // 33 Hz and below: nothing
  g_lv.examined = 0;
  for (auto _ : state) benchmark::DoNotOptimize(browse_until_esc());
  state.counters["records_read"] = double(g_lv.examined) / double(state.iterations());
}
BENCHMARK(BM_OpenEmptyFilter)->Unit(benchmark::kMillisecond);

// Keys on that empty table (Home, PgUp, PgDn, Up, Down): only the bar moves.
void BM_KeysOnEmptyTable(benchmark::State& state) {
  installation();
  filter_set(0, 1572998);
  g_lv.filter.filterMinPeriod = 30000;
  for (auto _ : state) {
    state.PauseTiming();
    pc::script::keys({KEY_ESC});
    open_day_file(0);
    browse_table(&g_lv.table, VIEWER_ATTR, 1, EXIT_CHARS, EXIT_SCANS);
    pc::script::keys({KEY_HOME, KEY_PGUP, KEY_PGDN, KEY_UP, KEY_DOWN, KEY_ESC});
    state.ResumeTiming();
    browse_table(&g_lv.table, VIEWER_ATTR, 0, EXIT_CHARS, EXIT_SCANS);
    state.PauseTiming();
    close_day_file();
    state.ResumeTiming();
  }
}
// The opening is paused around each measured key sequence: a fixed, small count.
BENCHMARK(BM_KeysOnEmptyTable)->Unit(benchmark::kMicrosecond)->Iterations(10);

// The whole day passing: open at the end, then pages up and down, Home and End.
void BM_OpenAndPageThroughFullDay(benchmark::State& state) {
  installation();
  filter_set(0, 1572998);
  g_mgr.settings.filterMinPeriod = 19000;
  filter_set(0, 1572998);
  for (auto _ : state) {
    pc::script::keys(
        {KEY_PGUP, KEY_PGUP, KEY_PGUP, KEY_PGDN, KEY_UP, KEY_DOWN, KEY_HOME, KEY_PGDN, KEY_PGDN, KEY_END, KEY_ESC});
    open_day_file(0);
    benchmark::DoNotOptimize(browse_table(&g_lv.table, VIEWER_ATTR, 1, EXIT_CHARS, EXIT_SCANS));
    close_day_file();
  }
}
BENCHMARK(BM_OpenAndPageThroughFullDay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
