// Row formatting of the converter: a dense day (one reading every 20 ms) into table rows,
// and the one-time frequency table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "common/day_file_reader.h"
#include "common/time/ticks.h"
#include "dbfconv/dbf_rows.h"
#include "dbfconv/dbf_table.h"

namespace {

// Times turning 6-byte records into table rows block by block, and separately the text of all 65
// 536 periods. The records are built in memory before timing starts, so no file access is
// measured.
std::vector<uint8_t> dense_block(uint32_t n) {
  std::vector<uint8_t> b(size_t(n) * 6);
  uint32_t seed = 1;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t ticks = uint32_t(centiseconds_to_ticks(2 * uint64_t(i)));
    // The seed wraps modulo 2^32, and its better-mixed upper half picks the period: seed 1 becomes
    // 1103527590, whose upper half 16838 leaves 38, giving 19938.
    seed = seed * 1103515245u + 12345u;
    uint16_t period = uint16_t(19900 + (seed >> 16) % 200);
    uint8_t* p = &b[size_t(i) * 6];
    for (int k = 0; k < 4; ++k) p[k] = uint8_t(ticks >> (8 * k));
    p[4] = uint8_t(period);
    p[5] = uint8_t(period >> 8);
  }
  return b;
}

void BM_FormatDenseDay(benchmark::State& state) {
  const uint32_t day = 4320000, block = DayFileReader::BLOCK_RECORDS;
  std::vector<uint8_t> recs = dense_block(day);
  std::vector<uint8_t> rows(size_t(block) * DBF_RECORD_SIZE + DBF_ROWS_SLACK);
  // Called ahead of the loop so that building the table is not timed with the rows.
  freq_text_table();
  for (auto _ : state) {
    for (uint32_t at = 0; at < day; at += block) {
      // The last block may be short, and n keeps it inside recs.
      uint32_t n = day - at < block ? day - at : block;
      dbf_format_rows(&recs[size_t(at) * 6], n, rows.data());
      benchmark::DoNotOptimize(rows.data());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * day);
}
BENCHMARK(BM_FormatDenseDay)->Unit(benchmark::kMillisecond);

void BM_FreqTextOfEveryPeriod(benchmark::State& state) {
  char out[6];
  for (auto _ : state) {
    // p is wider than 16 bits because a uint16_t would wrap before reaching 65536 and never end
    // the loop.
    for (uint32_t p = 0; p < 65536; ++p) {
      dbf_freq_text(uint16_t(p), out);
      benchmark::DoNotOptimize(out);
    }
  }
}
BENCHMARK(BM_FreqTextOfEveryPeriod)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
