/*
 * Folds a day's records into equal time columns and prints them as JSON. web_day_read sets up the
 * columns and feeds the file in blocks to web_day_add, which takes the extremes of a whole run of
 * records at once where it can and goes record by record where a run is short or out of order.
 * Extremes stay periods until web_day_json turns them into hertz, so the shortest period becomes
 * the maximum frequency.
 */
#include "web/web_day.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "common/freq_record.h"
#include "common/record_extremes.h"
#include "common/record_runs.h"

namespace web {
namespace {

constexpr uint32_t READ_RECORDS = 16384;
constexpr uint32_t WHOLE_RUN_MIN = 32;  // shorter runs go record by record
constexpr uint64_t TICKS_PER_HIGH_WORD = 65536;
constexpr double SECONDS_PER_TICK = 65536.0 / 1193180.0;

inline uint32_t ticks_at(const uint8_t* recs, uint32_t i) { return record_ticks_at(recs, i); }
inline uint16_t period_at(const uint8_t* recs, uint32_t i) {
  // The period follows the first four bytes of a 6-byte record, low byte first. Reading it
  // bytewise needs no alignment.
  const uint8_t* b = recs + 6 * size_t(i) + 4;
  return uint16_t(b[0] | b[1] << 8);
}
inline bool real_period(uint16_t p) { return p != 0 && p != PERIOD_NO_VOLTAGE; }

// The column of a tick count; ticks past the day go to the last column.
inline uint32_t column_of(uint64_t ticks, uint32_t n) {
  // Rounds down where column_first_tick rounds up, so both agree on the borders. If a day had 10
  // ticks and 3 columns, the columns would start at ticks 0, 4 and 7: tick 3 gives 9 / 10 = 0 and
  // tick 4 gives 12 / 10 = 1.
  return ticks >= TICKS_PER_DAY ? n - 1 : uint32_t(ticks * n / TICKS_PER_DAY);
}
// The first tick count of column c.
inline uint64_t column_first_tick(uint64_t c, uint32_t n) { return (c * TICKS_PER_DAY + n - 1) / n; }

void add_period(WebColumn& c, uint16_t p) {
  if (!real_period(p)) {
    ++c.noVoltage;
    return;
  }
  // While readings is 0 the extremes are placeholders; without that test no period could get below
  // the initial 0 of fastestUs.
  if (c.readings == 0 || p < c.fastestUs) c.fastestUs = p;
  if (c.readings == 0 || p > c.slowestUs) c.slowestUs = p;
  ++c.readings;
}

void add_one(WebDayColumns& d, const uint8_t* recs, uint32_t i) {
  add_period(d.columns[column_of(ticks_at(recs, i), uint32_t(d.columns.size()))], period_at(recs, i));
}

}  // namespace

void web_day_begin(WebDayColumns& d, int columns) {
  d = WebDayColumns{};
  // At least one column, because column_of uses n - 1 and column_first_tick divides by n.
  d.columns.assign(size_t(std::max(columns, 1)), WebColumn{});
}

void web_day_add(WebDayColumns& d, const uint8_t* recs, uint32_t n) {
  const uint32_t cols = uint32_t(d.columns.size());
  d.records += n;
  for (uint32_t i = 0; i < n;) {
    uint32_t ticks = ticks_at(recs, i);
    uint32_t c = column_of(ticks, cols);
    // The stretch of the column that shares the upper 16 bits of the ticks: a run of
    // records in it is checked as a whole by record_ticks_within.
    uint64_t high = ticks & ~(TICKS_PER_HIGH_WORD - 1);
    uint64_t first = std::max(column_first_tick(c, cols), high);
    // The last column reaches up to 2^32, since column_of puts ticks past the day there. Any
    // stretch also stops at the next multiple of 65536 ticks, about an hour, so a wider column is
    // taken in several pieces.
    uint64_t end =
        std::min(c + 1 == cols ? uint64_t(1) << 32 : column_first_tick(c + 1, cols), high + TICKS_PER_HIGH_WORD);
    uint32_t stop = record_run_end(recs, n, i, first, end);
    RecordExtremes x;
    if (stop - i < WHOLE_RUN_MIN) {
      for (; i < stop; ++i) add_one(d, recs, i);
      continue;
    }
    record_extremes(recs + 6 * size_t(i), stop - i, &x);
    // end itself can be 2^32, which does not fit in 32 bits; the inclusive bound end - 1 does.
    if (!record_ticks_within(x, uint32_t(first), uint32_t(end - 1))) {
      for (; i < stop; ++i) add_one(d, recs, i);  // out of order: each to its own column
      continue;
    }
    WebColumn& col = d.columns[c];
    if (real_period(x.slowest)) {  // every reading of the run has a value
      add_period(col, x.fastest);
      add_period(col, x.slowest);
      col.readings += stop - i - 2;
    } else {  // some without: the run one by one, to count them and keep the real extremes
      for (uint32_t k = i; k < stop; ++k) add_period(col, period_at(recs, k));
    }
    i = stop;
  }
}

int web_day_read(const std::string& path, int columns, WebDayColumns& out) {
  web_day_begin(out, columns);
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; O_NOFOLLOW makes it fail
  // when the last part of the path is a symbolic link.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  // A missing file is a day without readings, not an error; haveFile stays false to tell it from
  // an empty file.
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  out.haveFile = true;
  std::vector<uint8_t> buf(READ_RECORDS * sizeof(FreqRecord));
  size_t held = 0;  // bytes of a record cut by the last read
  for (;;) {
    // Reads in behind the bytes kept from the last round. With 100 bytes in the buffer, 16 records
    // (96 bytes) are added and 4 bytes move to the front for the next read to complete. An
    // incomplete record at the end of the file is dropped.
    ssize_t got = read(fd, buf.data() + held, buf.size() - held);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // close may change errno, which the caller needs from the failed read.
      int saved = errno;
      close(fd);
      errno = saved;
      return -1;
    }
    if (got == 0) break;
    size_t have = held + size_t(got);
    uint32_t whole = uint32_t(have / sizeof(FreqRecord));
    web_day_add(out, buf.data(), whole);
    held = have - whole * sizeof(FreqRecord);
    std::copy(buf.begin() + whole * sizeof(FreqRecord), buf.begin() + have, buf.begin());
  }
  close(fd);
  return 0;
}

double web_column_start_sec(int i, int n) {
  return double(column_first_tick(uint64_t(i), uint32_t(n))) * SECONDS_PER_TICK;
}

std::string web_day_json(const CivilDate& date, const WebDayColumns& d) {
  const int n = int(d.columns.size());
  std::string s;
  s.reserve(size_t(n) * 48 + 256);
  char num[64];
  auto hz = [&](uint16_t p) {
    std::snprintf(num, sizeof num, "%.4f", period_to_hz(p));
    s += num;
  };
  // 0 means no reading found yet, and ends up as null in the JSON.
  uint16_t fastest = 0, slowest = 0;
  uint64_t noVoltage = 0;
  for (const WebColumn& c : d.columns) {
    noVoltage += c.noVoltage;
    if (c.readings == 0) continue;
    if (fastest == 0 || c.fastestUs < fastest) fastest = c.fastestUs;
    if (slowest == 0 || c.slowestUs > slowest) slowest = c.slowestUs;
  }
  std::snprintf(num, sizeof num, "{\"date\":\"%04d-%02d-%02d\",\"columns\":%d,\"secondsPerColumn\":%.4f,", date.year,
                date.month, date.day, n, 86400.0 / n);
  s += num;
  s += d.haveFile ? "\"file\":true" : "\"file\":false";
  s += ",\"readings\":" + std::to_string(d.records) + ",\"noVoltageReadings\":" + std::to_string(noVoltage);
  s += ",\"maxHz\":";
  fastest ? hz(fastest) : void(s += "null");
  s += ",\"minHz\":";
  slowest ? hz(slowest) : void(s += "null");
  s += ",\"t\":[";
  for (int i = 0; i < n; ++i) {
    std::snprintf(num, sizeof num, "%s%.2f", i ? "," : "", web_column_start_sec(i, n));
    s += num;
  }
  const char* names[2] = {"max", "min"};
  for (int which = 0; which < 2; ++which) {
    // Closes the array before it, t on the first pass and max on the second, then opens its own;
    // min is closed after the loop.
    s += "],\"";
    s += names[which];
    s += "\":[";
    for (int i = 0; i < n; ++i) {
      if (i) s += ',';
      const WebColumn& c = d.columns[size_t(i)];
      if (c.readings == 0)
        s += "null";
      else
        hz(which == 0 ? c.fastestUs : c.slowestUs);
    }
  }
  s += "],\"count\":[";
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(d.columns[size_t(i)].readings);
  s += "],\"noVoltage\":[";
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(d.columns[size_t(i)].noVoltage);
  s += "]}";
  return s;
}

}  // namespace web
