/*
 * Turns ticks back into clock times and formats them as text and as a file stem, all through
 * span_clock_seconds, so both show the same time.
 */
#include "drawing/names.h"

#include <cstdio>

#include "common/freq_record.h"

namespace {
constexpr uint32_t SECONDS_PER_DAY = 86400;
}

uint32_t span_clock_seconds(uint32_t ticks) {
  // clock_to_ticks takes whole seconds times 18.206; its inverse, where one exists.
  uint32_t s = uint32_t((uint64_t(ticks) * 1000 + VIEWER_TICKS_PER_1000_S - 1) / VIEWER_TICKS_PER_1000_S);
  // Converting forward again proves the rounded-up second: 1572998 ticks give 86399.98, so 86400,
  // which is kept. The limit of one day also keeps the hours within uint8_t.
  bool exact =
      s <= SECONDS_PER_DAY && clock_to_ticks(uint8_t(s / 3600), uint8_t(s / 60 % 60), uint8_t(s % 60)) == ticks;
  if (!exact) {
    ClockTime c = ticks_to_clock(ticks);
    s = c.hours * 3600 + c.minutes * 60 + c.seconds;
  }
  return s;
}

SpanClock span_clock(uint32_t ticks) {
  uint32_t s = span_clock_seconds(ticks);
  return SpanClock{s / 3600, s / 60 % 60, s % 60};
}

std::string span_clock_text(uint32_t ticks) {
  SpanClock c = span_clock(ticks);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", c.hours, c.minutes, c.seconds);
  return buf;
}

std::string drawing_file_stem(const DrawRequest& r) {
  SpanClock a = span_clock(r.startTicks), b = span_clock(r.endTicks);
  char buf[32];
  // Seconds are dropped: 08:05:30 to 09:10:00 on 31 January 2024 gives "20240131_0805-0910".
  std::snprintf(buf, sizeof buf, "%04u%02u%02u_%02u%02u-%02u%02u", unsigned(r.year), unsigned(r.month), unsigned(r.day),
                a.hours, a.minutes, b.hours, b.minutes);
  return buf;
}
