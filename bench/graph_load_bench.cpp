// load_columns over a month of dense day files (31 x 4 320 000 readings, about 800 MB)
// against `cat` of the same files into /dev/null, side by side, the files in the page
// cache. Memory: the resident size before and after a load, for a day and for a month.
// The files are made in /tmp once and removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/time/ticks.h"
#include "graph/graph_run.h"
#include "graph/graph_state.h"
#include "graph/load_columns.h"
#include "graph/scale.h"
#include "pc/dos.h"
#include "pc/gfx.h"

namespace {

constexpr uint32_t RECORDS_PER_DAY = 4320000;  // one reading per mains period
constexpr int DAYS = 31;

struct MonthOfFiles {
  std::filesystem::path dir;
  MonthOfFiles() {
    // A short (8.3) folder name, reached without a ~N alias.
    char pattern[] = "/tmp/gbXXXXXX";  // mkdtemp wants six X
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    std::vector<uint8_t> b(size_t(RECORDS_PER_DAY) * 6);
    for (int day = 1; day <= DAYS; ++day) {
      for (uint32_t i = 0; i < RECORDS_PER_DAY; ++i) {
        uint32_t ticks = uint32_t(centiseconds_to_ticks(2 * uint64_t(i)));
        uint32_t wobble = (i * 2654435761u) >> 24;  // 0..255, not periodic in the columns
        uint16_t period = i % 100000 == 7 ? PERIOD_NO_VOLTAGE : uint16_t(19850 + wobble + (day * 13) % 50);
        uint8_t* r = &b[size_t(i) * 6];
        for (int k = 0; k < 4; ++k) r[k] = uint8_t(ticks >> (8 * k));
        r[4] = uint8_t(period);
        r[5] = uint8_t(period >> 8);
      }
      char name[32];
      std::snprintf(name, sizeof name, "202401%02d.frq", day);
      FILE* f = std::fopen((dir / name).c_str(), "wb");
      std::fwrite(b.data(), 1, b.size(), f);
      std::fclose(f);
    }
  }
  ~MonthOfFiles() { std::filesystem::remove_all(dir); }
};

const MonthOfFiles& month() {
  static MonthOfFiles m;
  return m;
}

long resident_kb() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void prepare_view(int endDay) {
  static const std::string dataDir = dos::dos_path_from_host(month().dir.string());
  graph_reset();
  GraphRun run;
  run.upperLimitHz = 50.2f;
  run.lowerLimitHz = 49.8f;
  run.dataDir = dataDir.c_str();
  graph_setup_view(run);
  DateTime start{1, 1, 2024, 0, 0, 0, 0}, end{uint8_t(endDay), 1, 2024, 0, 0, 0, 0};
  if (endDay == 1) end.hour = 24;
  choose_scale(start, end);
}

void BM_CatMonth(benchmark::State& state) {
  std::string cmd = "cat " + (month().dir / "*.frq").string() + " > /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("cat failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * DAYS * RECORDS_PER_DAY * 6);
}

void load(benchmark::State& state, int endDay) {
  gfx::gfx_open_offscreen();
  prepare_view(endDay);
  long before = resident_kb();
  for (auto _ : state) load_columns();
  state.counters["resident_growth_kB"] = double(resident_kb() - before);
  state.counters["records"] = double(g_graph.recordsLoaded);
  gfx::gfx_close();
}

void BM_LoadColumnsMonth(benchmark::State& state) {
  load(state, 20);  // a month view from the 1st reads 31 (+1) day files
  state.SetBytesProcessed(int64_t(state.iterations()) * DAYS * RECORDS_PER_DAY * 6);
}

void BM_LoadColumnsDay(benchmark::State& state) { load(state, 1); }

// Interleaved so that both see the same machine state.
BENCHMARK(BM_CatMonth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadColumnsMonth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadColumnsDay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
