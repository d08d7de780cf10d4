/*
 * Splits a moment into date and ticks, flooring even before 1970.
 */
#include "common/time/standard_time.h"

DayTicks day_ticks_of(StandardMs t) {
  const auto day = std::chrono::floor<std::chrono::days>(t);
  return {civil_date_of(day.time_since_epoch()), ticks_of_time_of_day(t - day)};
}
