// The machine's one clock: the host's local standard time, or the virtual clock of the
// scripted machine. DOS date/time, file stamps, the BIOS tick counter and sleeps all read it.
// Summer time is never applied, as data loggers keep it: the recorder stamps its day files
// on this clock, so the programs' today and time of day agree with the day files all year
// and the end of summer time repeats no hour.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

#include "common/time/standard_time.h"

namespace pc {

struct LocalTime {
  uint16_t year;
  uint8_t month, day, dayOfWeek;  // dayOfWeek 0 = Sunday
  uint32_t msOfDay;               // ms since local midnight
};

LocalTime clock_now();
// The same moment as a standard-time point.
StandardMs clock_standard_now();
// The host's wall-clock local time, summer time included: for what follows civil time
// (the market hours of the simulated grid).
LocalTime clock_wall_now();
// Broken-down local standard time of a host moment (seconds since the epoch).
tm standard_local_time(time_t t);
// How far the host's local standard time is ahead of UTC.
std::chrono::seconds clock_standard_offset();
// BIOS ticks since midnight of clock_now(), truncated, 0 again at midnight.
uint32_t clock_ticks();
// The host's monotonic clock, also under the virtual clock: time-outs against real peers,
// devices and terminals are the operating system's. To the nanosecond for measuring the
// rate of a device's own clock (a sound card's samples), in milliseconds for time-outs,
// and in seconds, which is the nanosecond reading's whole seconds plus its fraction.
std::chrono::nanoseconds clock_host_ns();
uint64_t clock_host_ms();
double clock_host_seconds();

// Virtual clock for tests: fixed date and time of day that only advance when told.
void clock_use_virtual(uint16_t year, uint8_t month, uint8_t day, uint32_t msOfDay);
void clock_use_real();
bool clock_is_virtual();
void clock_advance_ms(uint64_t ms);  // virtual clock only; rolls the date at midnight
void clock_set_time_of_day(uint32_t msOfDay);
void clock_set_date(uint16_t year, uint8_t month, uint8_t day);

}  // namespace pc
