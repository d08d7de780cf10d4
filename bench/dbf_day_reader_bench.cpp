// The shared day-file reader against a plain read loop (what `cat` does) on a dense
// day (4 320 000 readings), the file in the page cache. Every record is decoded.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/day_file_reader.h"
#include "common/time/ticks.h"
#include "pc/dos.h"

namespace {

// Measures how fast 25 920 000 bytes of 6-byte records come in through raw read calls, through the
// reader's blocks and through its one-record call. The first use writes the file, 4 bytes of ticks
// and then 2 of period, low byte first, and the static path lets later calls reuse it. Each pass
// opens the file afresh, and the two reader loops sum the periods so that the decoding has a
// result that is used.
const std::string& dense_day_file() {
  static const std::string path = [] {
    std::string p = "/tmp/dbf_reader_bench_20240131.frq";
    const uint32_t n = 4320000;
    std::vector<uint8_t> b(size_t(n) * 6);
    for (uint32_t i = 0; i < n; ++i) {
      // Reading i falls at 2 * i centiseconds, so the last, 4 319 999, is at 8 639 998, or
      // 23:59:59.98.
      uint32_t ticks = uint32_t(centiseconds_to_ticks(2 * uint64_t(i)));
      uint16_t period = uint16_t(19900 + i % 200);
      uint8_t* r = &b[size_t(i) * 6];
      for (int k = 0; k < 4; ++k) r[k] = uint8_t(ticks >> (8 * k));
      r[4] = uint8_t(period);
      r[5] = uint8_t(period >> 8);
    }
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_PlainReadLoop(benchmark::State& state) {
  std::vector<uint8_t> buf(128 * 1024);
  for (auto _ : state) {
    int fd = open(dense_day_file().c_str(), O_RDONLY);
    uint64_t bytes = 0;
    ssize_t r;
    while ((r = read(fd, buf.data(), buf.size())) > 0) bytes += uint64_t(r);
    close(fd);
    benchmark::DoNotOptimize(bytes);
  }
  // Every pass counts as the whole file, with the same figure in all three benchmarks, so their
  // rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * 4320000 * 6);
}
BENCHMARK(BM_PlainReadLoop)->Unit(benchmark::kMillisecond);

void BM_DayReaderBlocks(benchmark::State& state) {
  static DayFileReader reader;
  std::string path = dense_day_file();
  for (auto _ : state) {
    day_reader_open(&reader, path.c_str(), dos::OPEN_READ);
    const uint8_t* recs;
    int32_t n;
    uint64_t sum = 0;
    // The call leaves recs at n records, 6 bytes apart; a zero or negative count ends the pass.
    while ((n = day_reader_next_block(&reader, &recs)) > 0)
      for (int32_t i = 0; i < n; ++i) sum += freq_record_from_bytes(recs + 6 * i).periodUs;
    day_reader_close(&reader);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 4320000 * 6);
}
BENCHMARK(BM_DayReaderBlocks)->Unit(benchmark::kMillisecond);

void BM_DayReaderOneByOne(benchmark::State& state) {
  static DayFileReader reader;
  std::string path = dense_day_file();
  for (auto _ : state) {
    day_reader_open(&reader, path.c_str(), dos::OPEN_READ);
    FreqRecord r;
    uint64_t sum = 0;
    while (day_reader_next(&reader, &r) == 1) sum += r.periodUs;
    day_reader_close(&reader);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 4320000 * 6);
}
BENCHMARK(BM_DayReaderOneByOne)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
