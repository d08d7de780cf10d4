#include "tsr/measure/capture_clock.h"

namespace tsr {
namespace {

void close_window(CaptureClock& c) {
  c.windows.push_back(c.current);
  if (c.windows.size() > CLOCK_MAX_WINDOWS) c.windows.pop_front();
  c.open = false;
  size_t n = c.windows.size();
  if (n < CLOCK_MIN_WINDOWS) {
    // The earliest-looking pair so far, no slope yet.
    c.slope = 0;
    c.intercept = c.windows.front().offset;
    for (const ClockWindow& w : c.windows)
      if (w.offset < c.intercept) c.intercept = w.offset;
    c.fitted = true;
    return;
  }
  // Least squares about the mean moment, which keeps the sums well conditioned.
  double mt = 0, mo = 0;
  for (const ClockWindow& w : c.windows) mt += w.t, mo += w.offset;
  mt /= double(n), mo /= double(n);
  double stt = 0, sto = 0;
  for (const ClockWindow& w : c.windows) stt += (w.t - mt) * (w.t - mt), sto += (w.t - mt) * (w.offset - mo);
  c.slope = stt > 0 ? sto / stt : 0;
  c.intercept = mo - c.slope * mt;
  c.fitted = true;
  c.lastPpm = -c.slope * 1e6;
  c.everMeasured = true;
}

}  // namespace

void clock_init(CaptureClock& c, double nominalRate) {
  c = CaptureClock{};
  c.nominalRate = nominalRate;
}

void clock_restart(CaptureClock& c) {
  double ppm = c.lastPpm;
  bool ever = c.everMeasured;
  clock_init(c, c.nominalRate);
  c.lastPpm = ppm;
  c.everMeasured = ever;
}

void clock_observe(CaptureClock& c, HostTime moment, double frames) {
  // The fit works in the clock's seconds.
  const double t = moment.time_since_epoch().count();
  double offset = t - frames / c.nominalRate;
  if (c.open && t - c.windowStart >= CLOCK_WINDOW_SEC) close_window(c);
  if (!c.open) {
    c.open = true;
    c.windowStart = t;
    c.current = {t, offset};
  } else if (offset < c.current.offset) {
    c.current = {t, offset};
  }
  if (!c.fitted) c.intercept = c.current.offset;
}

bool clock_measured(const CaptureClock& c) { return c.windows.size() >= CLOCK_MIN_WINDOWS; }

double clock_ppm(const CaptureClock& c) { return clock_measured(c) ? -c.slope * 1e6 : c.lastPpm; }

HostSeconds clock_span(const CaptureClock& c) {
  return HostSeconds{c.windows.size() < 2 ? 0 : c.windows.back().t - c.windows.front().t};
}

HostTime clock_time_of(const CaptureClock& c, double frame) {
  // t - frame / rate = intercept + slope t
  return HostTime{HostSeconds{(c.intercept + frame / c.nominalRate) / (1.0 - c.slope)}};
}

}  // namespace tsr
