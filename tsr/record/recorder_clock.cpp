#include "tsr/record/recorder_clock.h"

namespace tsr {
namespace {

constexpr int64_t MS_PER_DAY = 86400000;
constexpr int SET_BACK_SPEED_DIVISOR = 2;  // how much slower the clock runs while the host catches up

// Days since 1970-01-01 of a civil date and back (proleptic Gregorian calendar).
int64_t days_from_civil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

pc::LocalTime civil_from_days(int64_t z, uint32_t msOfDay) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = int64_t(yoe) + era * 400 + (m <= 2);
  pc::LocalTime t{};
  t.year = uint16_t(y);
  t.month = uint8_t(m);
  t.day = uint8_t(d);
  t.msOfDay = msOfDay;
  return t;
}

}  // namespace

int64_t clock_ms_of(const pc::LocalTime& t) { return days_from_civil(t.year, t.month, t.day) * MS_PER_DAY + t.msOfDay; }

Stamp stamp_at(int64_t ms) {
  int64_t days = ms >= 0 ? ms / MS_PER_DAY : (ms - MS_PER_DAY + 1) / MS_PER_DAY;
  return stamp_of(civil_from_days(days, uint32_t(ms - days * MS_PER_DAY)));
}

int64_t recorder_clock_follow(RecorderClock& c, int64_t hostMs) {
  if (!c.started) {
    c.started = true;
    c.ms = hostMs;
    return c.ms;
  }
  if (!c.behind && hostMs < c.ms) c.behind = true, c.fromMs = c.ms, c.fromHostMs = hostMs;
  if (c.behind && hostMs < c.fromHostMs) c.fromMs = c.ms, c.fromHostMs = hostMs;  // set back again
  if (c.behind) {
    int64_t slow = c.fromMs + (hostMs - c.fromHostMs) / SET_BACK_SPEED_DIVISOR;
    if (hostMs < slow) {
      c.ms = slow;
      return c.ms;
    }
    c.behind = false;  // caught up
  }
  c.ms = hostMs;
  return c.ms;
}

}  // namespace tsr
