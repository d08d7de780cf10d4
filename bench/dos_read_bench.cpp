// The log viewer's worst case: a dense day file (4 320 000 records, one every 20 ms)
// opened deny-none and scanned backwards one seek and one 6-byte read per record,
// with a filter that passes none.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/time/ticks.h"
#include "pc/dos.h"
#include "pc/platform_config.h"

namespace {

// Times a backward scan through the DOS file layer, with a seek and a read call for each record. A
// fixture writes the day into a scratch folder and maps it as drive C; the scan then opens it by
// DOS path and counts the records it examines.
constexpr uint32_t RECORDS = 4'320'000;

struct DenseDay {
  std::string dir;
  DenseDay() {
    char tmpl[] = "/tmp/dosbenchXXXXXX";
    dir = mkdtemp(tmpl);
    std::vector<char> data(size_t(RECORDS) * 6);
    for (uint32_t i = 0; i < RECORDS; ++i) {
      // Multiplied in 64 bits before dividing, so the product cannot wrap and the ticks stay below
      // TICKS_PER_DAY.
      uint32_t ticks = uint32_t(uint64_t(i) * TICKS_PER_DAY / RECORDS);
      uint16_t period = uint16_t(19900 + i % 200);
      std::memcpy(&data[size_t(i) * 6], &ticks, 4);
      std::memcpy(&data[size_t(i) * 6 + 4], &period, 2);
    }
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is opened.
    std::ofstream(dir + "/20240131.frq", std::ios::binary).write(data.data(), std::streamsize(data.size()));
    pc::PlatformConfig cfg;
    cfg.drives.push_back({'C', dir, false, false});
    pc::platform_config_set(cfg);
    dos::dos_reset();
  }
  ~DenseDay() {
    // The file goes first, since rmdir removes only an empty folder.
    std::remove((dir + "/20240131.frq").c_str());
    rmdir(dir.c_str());
  }
};

void BM_BackwardScanDenseDay(benchmark::State& state) {
  static DenseDay day;
  uint64_t examined = 0;
  for (auto _ : state) {
    int h = dos::dos_open("C:\\20240131.FRQ", dos::OPEN_READ | dos::SHARE_DENY_NONE);
    // DOS reserves handles 0 to 4 for its standard devices, so an opened file has 5 or more.
    if (h < 5) {
      state.SkipWithError("open failed");
      return;
    }
    int64_t length = dos::dos_file_length(h);
    uint32_t passed = 0;
    // Runs from 25 919 994 down to 0; the offset is signed so that the step to -6 ends the loop,
    // as an empty file does at once.
    for (int64_t off = length - 6; off >= 0; off -= 6) {
      uint8_t rec[6];
      if (dos::dos_seek(h, int32_t(off), dos::SEEK_FROM_START) < 0) break;
      if (dos::dos_read(h, rec, 6) != 6) break;
      uint16_t period;
      std::memcpy(&period, rec + 4, 2);
      if (period > 40000 && period != 0xFFFF) ++passed;  // below 25 Hz: none of them
      ++examined;
    }
    dos::dos_close(h);
    benchmark::DoNotOptimize(passed);
  }
  state.SetItemsProcessed(int64_t(examined));
}
BENCHMARK(BM_BackwardScanDenseDay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
