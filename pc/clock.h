// The machine's one clock: the host's local standard time, or the virtual clock of the
// scripted machine. DOS date/time, file stamps, the BIOS tick counter and sleeps all read it.
// Summer time is never applied, as data loggers keep it: the recorder stamps its day files
// on this clock, so the programs' today and time of day agree with the day files all year
// and the end of summer time repeats no hour.
#pragma once

#include <cstdint>
#include <ctime>

namespace pc {

struct LocalTime {
  uint16_t year;
  uint8_t month, day, dayOfWeek;  // dayOfWeek 0 = Sunday
  uint32_t msOfDay;               // ms since local midnight
};

LocalTime clock_now();
// The host's wall-clock local time, summer time included: for what follows civil time
// (the market hours of the simulated grid).
LocalTime clock_wall_now();
// Broken-down local standard time of a host moment (seconds since the epoch).
tm standard_local_time(time_t t);
// BIOS ticks since midnight: msOfDay * 1193180 / 65536 / 1000, 0 again at midnight.
uint32_t clock_ticks();
// Milliseconds of the host's monotonic clock, also under the virtual clock: time-outs
// against real peers, devices and terminals are the operating system's.
uint64_t clock_host_ms();

// Virtual clock for tests: fixed date and time of day that only advance when told.
void clock_use_virtual(uint16_t year, uint8_t month, uint8_t day, uint32_t msOfDay);
void clock_use_real();
bool clock_is_virtual();
void clock_advance_ms(uint64_t ms);  // virtual clock only; rolls the date at midnight
void clock_set_time_of_day(uint32_t msOfDay);
void clock_set_date(uint16_t year, uint8_t month, uint8_t day);

}  // namespace pc
