// The machine's one clock: the host's local time, or the virtual clock of the
// scripted machine. DOS date/time, the BIOS tick counter and sleeps all read it.
#pragma once

#include <cstdint>

namespace pc {

struct LocalTime {
  uint16_t year;
  uint8_t month, day, dayOfWeek;  // dayOfWeek 0 = Sunday
  uint32_t msOfDay;               // ms since local midnight
};

LocalTime clock_now();
// The same moment in local standard time: summer time is never applied, so this clock
// neither repeats nor skips an hour when summer time ends or begins.
LocalTime clock_standard_now();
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
