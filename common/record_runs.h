// Runs of day-file records in tick order, measured without looking at each record: the
// dense days' readers take whole runs of a column at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// The ticks of record i of a day-file image (six-byte records, little-endian).
inline uint32_t record_ticks_at(const uint8_t* recs, uint32_t i) {
  const uint8_t* b = recs + 6 * size_t(i);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// From record i, whose ticks lie in [first, end), the first of the n records whose ticks
// do not, if the ticks from i on are in order: by doubling steps, then halving. Records out
// of order can end the run anywhere; callers check the run they take.
inline uint32_t record_run_end(const uint8_t* recs, uint32_t n, uint32_t i, uint64_t first, uint64_t end) {
  auto inside = [&](uint32_t k) { return uint64_t(record_ticks_at(recs, k)) - first < end - first; };
  uint32_t good = i, step = 1, bad = n;
  while (n - good > step) {
    if (!inside(good + step)) {
      bad = good + step;
      break;
    }
    good += step;
    step *= 2;
  }
  while (bad - good > 1) {
    uint32_t mid = good + (bad - good) / 2;
    (inside(mid) ? good : bad) = mid;
  }
  return bad;
}
