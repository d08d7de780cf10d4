/*
 * Serves the date, time of day and BIOS ticks from either the host's real-time clock or a settable
 * virtual one. The shared g_clock state picks the source, and both paths yield the same LocalTime.
 * Ticks are derived from clock_now, so they follow the virtual clock too, while clock_host_ms
 * reads the host's monotonic clock regardless.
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

constexpr uint32_t MS_PER_DAY = 24u * 3600u * 1000u;

int days_in_month(int y, int m) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : d[m - 1];
}

uint8_t day_of_week(int y, int m, int d) {
  // Sakamoto's method, 0 = Sunday.
  static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day affects only later dates: 1
  // January 2000 sums 1999 + 499 - 19 + 4 + 0 + 1 = 2484, and mod 7 gives 6, Saturday.
  if (m < 3) y -= 1;
  return uint8_t((y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7);
}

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
  return {g_clock.year, g_clock.month, g_clock.day, day_of_week(g_clock.year, g_clock.month, g_clock.day),
          g_clock.msOfDay};
}

}  // namespace

tm standard_local_time(time_t t) {
  // tzset sets `timezone` (seconds west of UTC of local standard time); once is enough, as
  // for localtime_r, and each call costs a stat of the zone file on the tick counter's path.
  static const bool zoneRead = (tzset(), true);
  (void)zoneRead;
  tm lt{};
  localtime_r(&t, &lt);
  if (lt.tm_isdst > 0) {
    // timezone is positive west of UTC, so for UTC+1 it is -3600 and subtracting it adds an hour;
    // breaking the sum down as UTC leaves out the summer shift.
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

uint32_t clock_ticks() {
  uint64_t ms = clock_now().msOfDay;
  // The product needs 64 bits. At 86,399,999 ms the result is 1800B0h, which the next line holds
  // to 1800AFh.
  uint32_t t = uint32_t(ms * 1193180ull / 65536ull / 1000ull);
  return t > 0x1800AFu ? 0x1800AFu : t;  // the BIOS day ends at 1800B0h
}

uint64_t clock_host_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

void clock_use_virtual(uint16_t year, uint8_t month, uint8_t day, uint32_t msOfDay) {
  g_clock = ClockState{true, year, month, day, msOfDay % MS_PER_DAY};
}

void clock_use_real() { g_clock = ClockState{}; }
bool clock_is_virtual() { return g_clock.isVirtual; }

void clock_advance_ms(uint64_t ms) {
  if (!g_clock.isVirtual) return;
  uint64_t t = uint64_t(g_clock.msOfDay) + ms;
  // Each midnight passed carries into day, month and year: 31 December 23:59:59 plus 2000 ms
  // becomes 1 January with 1000 ms.
  while (t >= MS_PER_DAY) {
    t -= MS_PER_DAY;
    if (++g_clock.day > days_in_month(g_clock.year, g_clock.month)) {
      g_clock.day = 1;
      if (++g_clock.month > 12) {
        g_clock.month = 1;
        ++g_clock.year;
      }
    }
  }
  g_clock.msOfDay = uint32_t(t);
}

void clock_set_time_of_day(uint32_t msOfDay) { g_clock.msOfDay = msOfDay % MS_PER_DAY; }

void clock_set_date(uint16_t year, uint8_t month, uint8_t day) {
  g_clock.year = year;
  g_clock.month = month;
  g_clock.day = day;
}

}  // namespace pc
