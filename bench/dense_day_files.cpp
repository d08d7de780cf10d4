// Writes dense day files for the graph benchmarks: a reading every mains period
// (4 320 000 a day, 26 MB), a lost input now and then, consecutive calendar days.
// Usage: bench_dense_day_files FOLDER YYYYMMDD DAYS
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/freq_record.h"
#include "common/time/ticks.h"
#include "graph/date_time.h"

namespace {

constexpr uint32_t RECORDS_PER_DAY = 4320000;

void fill_day(int dayIndex, std::vector<uint8_t>* b) {
  b->resize(size_t(RECORDS_PER_DAY) * sizeof(FreqRecord));
  for (uint32_t i = 0; i < RECORDS_PER_DAY; ++i) {
    uint32_t ticks = uint32_t(centiseconds_to_ticks(2 * uint64_t(i)));
    uint32_t wobble = (i * 2654435761u) >> 24;  // 0..255, not periodic in the columns
    uint16_t period = i % 100000 == 7 ? PERIOD_NO_VOLTAGE : uint16_t(19850 + wobble + (dayIndex * 13) % 50);
    uint8_t* r = &(*b)[size_t(i) * 6];
    for (int k = 0; k < 4; ++k) r[k] = uint8_t(ticks >> (8 * k));
    r[4] = uint8_t(period);
    r[5] = uint8_t(period >> 8);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FOLDER YYYYMMDD DAYS\n", argv[0]);
    return 2;
  }
  long first = std::strtol(argv[2], nullptr, 10);
  int days = std::atoi(argv[3]);
  DateTime start{uint8_t(first % 100), uint8_t(first / 100 % 100), uint16_t(first / 10000), 0, 0, 0, 0};
  std::vector<uint8_t> bytes;
  for (int k = 0; k < days; ++k) {
    DateTime d{};
    date_from_day_number(day_number(start) + k, &d);
    fill_day(k, &bytes);
    char name[16];
    day_file_name(name, d.year, d.month, d.day);
    std::string path = std::string(argv[1]) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
