// Local standard time: the host's local time without summer time, which the recorder
// stamps its day files in, so that the end of summer time repeats no hour. Moments are
// time points on a clock of their own, so that they do not mix with UTC or wall-clock
// time; as with std::chrono::local_t, the clock cannot be read: the host's offset comes
// from pc/clock.
#pragma once

#include <chrono>
#include <cstdint>

#include "common/time/calendar.h"
#include "common/time/ticks.h"

struct StandardClock {};
template <class Duration>
using StandardTime = std::chrono::time_point<StandardClock, Duration>;
using StandardMs = StandardTime<std::chrono::milliseconds>;

constexpr int64_t MS_PER_DAY = std::chrono::milliseconds(std::chrono::days(1)).count();

// The standard time of a UTC moment, given the zone's standard offset (east of UTC,
// in seconds), rounded down to the millisecond.
template <class Duration>
constexpr StandardMs standard_time_of_utc(std::chrono::sys_time<Duration> utc, std::chrono::seconds eastOfUtc) {
  return StandardMs{std::chrono::floor<std::chrono::milliseconds>(utc.time_since_epoch() + eastOfUtc)};
}

// The moment of a date and a time of day.
inline StandardMs standard_time_of(CivilDate d, std::chrono::milliseconds ofDay) {
  return StandardMs{civil_days(d) + ofDay};
}

// Where a moment is stamped: its calendar day and BIOS ticks since that midnight.
struct DayTicks {
  CivilDate date;
  uint32_t ticks = 0;
  bool operator==(const DayTicks&) const = default;
};
DayTicks day_ticks_of(StandardMs t);
