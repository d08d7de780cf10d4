#include "common/freq_record.h"

#include <cstdio>
#include <cstring>

char* day_file_name(char* out, uint16_t year, uint8_t month, uint8_t day) {
  // 13 bytes hold every real date; a nonsense one is cut rather than overrun.
  char buf[24];
  int len = std::snprintf(buf, sizeof buf, "%04u%02u%02u%s", unsigned(year), unsigned(month), unsigned(day), ".frq");
  size_t n = len < 12 ? size_t(len) : 12;
  std::memcpy(out, buf, n);
  out[n] = '\0';
  return out;
}

ClockTime ticks_to_clock(uint32_t ticks) {
  // Extended precision with single-precision constants, so the tenths match the
  // recorder PC's display to the last digit.
  long double x = static_cast<long double>(ticks) * float(TIMER_HZ_DEN) / float(TIMER_HZ_NUM) + 0.5f;
  unsigned w = static_cast<unsigned>(x);
  long double f = x - w;
  unsigned t = static_cast<unsigned>(f * 10.0);
  if (t >= 10) {
    t -= 10;
    ++w;
  }
  ClockTime c;
  c.hours = w / 3600;
  unsigned r = w - 3600 * c.hours;
  c.minutes = r / 60;
  c.seconds = r - 60 * c.minutes;
  c.tenths = t;
  return c;
}

uint32_t clock_to_ticks(uint8_t hours, uint8_t minutes, uint8_t seconds) {
  uint32_t s = uint32_t(hours) * 3600u + uint32_t(minutes) * 60u + uint32_t(seconds);
  return s * VIEWER_TICKS_PER_1000_S / 1000u;
}

double period_to_hz(uint16_t periodUs) { return 1000000.0 / periodUs; }

uint16_t hz_to_period(double hz) {
  double p = 1000000.0 / hz;
  // Entry limits keep hz within 25..100; anything else saturates instead of
  // converting an out-of-range double.
  if (!(p > 0.0)) return 0;
  if (p >= 65535.0) return 0xFFFF;
  return static_cast<uint16_t>(p);
}

int32_t period_to_mhz(uint16_t periodUs) { return int32_t(1000000000) / int32_t(periodUs); }
