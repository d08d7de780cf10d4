/*
 * Turns dates into day or second counts and back by integer arithmetic alone. A day or month out
 * of range becomes a valid date by going through the count, and date_normalise also limits the
 * count on the way.
 */
#include "mgr/logview/calendar.h"

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;

// C++ division rounds toward zero, but month 0 and times before 1970 need rounding down: -1 by 12
// gives -1 here, not 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int64_t days_since_1970(int64_t year, int64_t month, int64_t day) {
  // Month beyond 1..12 carries into the year.
  int64_t m0 = month - 1;
  // Month 0 gives m0 = -1, which becomes the year before and m0 = 11, December.
  year += floor_div(m0, 12);
  m0 -= floor_div(m0, 12) * 12;
  // Days from civil, with the year starting in March.
  int64_t y = m0 < 2 ? year - 1 : year;
  int64_t mp = (m0 + 10) % 12;  // March = 0
  int64_t era = floor_div(y, 400);
  int64_t yoe = y - era * 400;
  // Days from 1 March to the start of the month: April has mp = 1, and (153 + 2) / 5 = 31.
  int64_t doy = (153 * mp + 2) / 5;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + (day - 1);
}

void civil_from_days(int64_t z, int64_t* year, unsigned* month, unsigned* day) {
  // Counting from 1 March of year 0 puts the leap day at the end of its year.
  z += 719468;
  int64_t era = floor_div(z, 146097);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *day = unsigned(doy - (153 * mp + 2) / 5 + 1);
  *month = unsigned(mp < 10 ? mp + 3 : mp - 9);
  *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

int64_t date_to_seconds(const DayDate& d, uint8_t hour, uint8_t minute, uint8_t second) {
  return days_since_1970(d.year, d.month, d.day) * SECONDS_PER_DAY + hour * 3600 + minute * 60 + second;
}

DayDate seconds_to_date(int64_t seconds) {
  int64_t y;
  unsigned m, dd;
  civil_from_days(floor_div(seconds, SECONDS_PER_DAY), &y, &m, &dd);
  DayDate d;
  d.year = uint16_t(y);
  d.month = uint8_t(m);
  d.day = uint8_t(dd);
  return d;
}

DayDate date_normalise(const DayDate& d, uint8_t hour, uint8_t minute, uint8_t second) {
  static const int64_t first = date_to_seconds(DayDate{1980, 1, 1}, 0, 0, 0);
  static const int64_t last = date_to_seconds(DayDate{2107, 31, 12}, 23, 59, 59);
  int64_t s = date_to_seconds(d, hour, minute, second);
  // Limited before the conversion back, so day 0 of January 1980 gives 01.01.1980 and not
  // 31.12.1979.
  if (s < first) s = first;
  if (s > last) s = last;
  return seconds_to_date(s);
}
