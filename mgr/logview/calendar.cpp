/*
 * Converts dates to seconds since 1970 and back by pure calendar arithmetic; date_normalise chains
 * both directions, so a day past the month's end comes back as a real date, and limits the result
 * in between.
 */
#include "mgr/logview/calendar.h"

#include <chrono>

#include "common/time/calendar.h"

int64_t date_to_seconds(const DayDate& d, uint8_t hour, uint8_t minute, uint8_t second) {
  const std::chrono::seconds s = civil_days(d.year, d.month, d.day) + std::chrono::hours(hour) +
                                 std::chrono::minutes(minute) + std::chrono::seconds(second);
  return s.count();
}

DayDate seconds_to_date(int64_t seconds) {
  // floor, not truncation: -1 second belongs to 31.12.1969, not to 01.01.1970.
  const CivilDate c = civil_date_of(std::chrono::floor<std::chrono::days>(std::chrono::seconds(seconds)));
  DayDate d;
  d.year = c.year;
  d.month = c.month;
  d.day = c.day;
  return d;
}

DayDate date_normalise(const DayDate& d, uint8_t hour, uint8_t minute, uint8_t second) {
  static const int64_t first = date_to_seconds(DayDate{1980, 1, 1}, 0, 0, 0);
  // The braces run year, day, month. Limiting the seconds rather than the fields lets the overflow
  // roll over first: 32.12.2107 becomes 01.01.2108 and is then cut back to 31.12.2107.
  static const int64_t last = date_to_seconds(DayDate{2107, 31, 12}, 23, 59, 59);
  int64_t s = date_to_seconds(d, hour, minute, second);
  if (s < first) s = first;
  if (s > last) s = last;
  return seconds_to_date(s);
}
