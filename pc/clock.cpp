/*
 * Gives the program its date, time of day, ticks and time-outs. Calendar readings come from the
 * host's real-time clock or, once clock_use_virtual has run, from the state in g_clock. clock_now
 * is the base reading, and the standard-time point and the tick count are both derived from it.
 * The clock_host readings use the monotonic clock and ignore that switch.
 */
#include "pc/clock.h"

#include <ctime>

namespace pc {
namespace {

struct ClockState {
  bool isVirtual = false;
  uint16_t year = 2000;
  uint8_t month = 1, day = 1;
  uint32_t msOfDay = 0;
};
ClockState g_clock;

constexpr uint32_t DAY_MS = uint32_t(MS_PER_DAY);

LocalTime local_time_of(const tm& lt, const timespec& ts) {
  LocalTime r{};
  r.year = uint16_t(lt.tm_year + 1900);
  r.month = uint8_t(lt.tm_mon + 1);
  r.day = uint8_t(lt.tm_mday);
  r.dayOfWeek = uint8_t(lt.tm_wday);
  r.msOfDay = uint32_t((lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) * 1000 + ts.tv_nsec / 1000000);
  return r;
}

LocalTime virtual_now() {
  // The weekday is worked out from the date on each call, so it stays right after a rollover or a
  // new date.
  return {g_clock.year, g_clock.month, g_clock.day, civil_day_of_week(g_clock.year, g_clock.month, g_clock.day),
          g_clock.msOfDay};
}

// tzset sets `timezone` (seconds west of UTC of local standard time); once is enough, as
// for localtime_r, and each call costs a stat of the zone file on the tick counter's path.
void read_zone_once() {
  static const bool zoneRead = (tzset(), true);
  (void)zoneRead;
}

}  // namespace

std::chrono::seconds clock_standard_offset() {
  read_zone_once();
  // The sign turns because timezone counts west of UTC: one hour east is -3600 there and +3600
  // here.
  return std::chrono::seconds(-timezone);
}

tm standard_local_time(time_t t) {
  read_zone_once();
  tm lt{};
  localtime_r(&t, &lt);
  if (lt.tm_isdst > 0) {
    // Shifting the moment by the standard offset and splitting it as UTC corrects the date and
    // weekday too: 00:30 summer time becomes 23:30 of the day before.
    time_t standard = t - timezone;
    gmtime_r(&standard, &lt);
    lt.tm_isdst = 0;
  }
  return lt;
}

LocalTime clock_now() {
  if (g_clock.isVirtual) return virtual_now();
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return local_time_of(standard_local_time(ts.tv_sec), ts);
}

LocalTime clock_wall_now() {
  if (g_clock.isVirtual) return virtual_now();
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm lt{};
  localtime_r(&ts.tv_sec, &lt);
  return local_time_of(lt, ts);
}

StandardMs clock_standard_now() {
  const LocalTime t = clock_now();
  return standard_time_of({t.year, t.month, t.day}, std::chrono::milliseconds(t.msOfDay));
}

uint32_t clock_ticks() { return ticks_of_time_of_day(std::chrono::milliseconds(clock_now().msOfDay)); }

std::chrono::nanoseconds clock_host_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

uint64_t clock_host_ms() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(clock_host_ns()).count());
}

double clock_host_seconds() {
  const std::chrono::nanoseconds t = clock_host_ns();
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(t);
  return double(whole.count()) + double((t - whole).count()) * 1e-9;
}

void clock_use_virtual(uint16_t year, uint8_t month, uint8_t day, uint32_t msOfDay) {
  // A full day wraps to 0 without moving the date.
  g_clock = ClockState{true, year, month, day, msOfDay % DAY_MS};
}

void clock_use_real() { g_clock = ClockState{}; }
bool clock_is_virtual() { return g_clock.isVirtual; }

void clock_advance_ms(uint64_t ms) {
  if (!g_clock.isVirtual) return;
  // The sum is 64-bit, so a long advance cannot overflow before whole days are taken off. From 31
  // December 23:59:59.500, 1000 ms gives 1 January 00:00:00.500 of the next year.
  uint64_t t = uint64_t(g_clock.msOfDay) + ms;
  while (t >= DAY_MS) {
    t -= DAY_MS;
    if (++g_clock.day > civil_days_in_month(g_clock.year, g_clock.month)) {
      g_clock.day = 1;
      if (++g_clock.month > 12) {
        g_clock.month = 1;
        ++g_clock.year;
      }
    }
  }
  g_clock.msOfDay = uint32_t(t);
}

// Moving the time back or past midnight here leaves the date alone.
void clock_set_time_of_day(uint32_t msOfDay) { g_clock.msOfDay = msOfDay % DAY_MS; }

void clock_set_date(uint16_t year, uint8_t month, uint8_t day) {
  g_clock.year = year;
  g_clock.month = month;
  g_clock.day = day;
}

}  // namespace pc
