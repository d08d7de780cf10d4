#include "tsr/measure/capture_clock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tsr {
namespace {

constexpr size_t ALL_PAIRS_UP_TO = 64;  // beyond, pairs half the windows apart
constexpr double MAD_TO_SIGMA = 1.4826;
constexpr double OUTLIER_SIGMAS = 4.0;
constexpr double OUTLIER_FLOOR_SEC = 0.0005;  // what poll jitter alone can do

double median(std::vector<double>& v) {
  size_t mid = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + long(mid), v.end());
  double m = v[mid];
  if (v.size() % 2 == 0) m = (m + *std::max_element(v.begin(), v.begin() + long(mid))) / 2;
  return m;
}

// A median of slopes between pairs of windows, robust to a few windows far off.
double median_slope(const std::deque<ClockWindow>& w) {
  std::vector<double> slopes;
  size_t n = w.size();
  auto add = [&](size_t i, size_t j) {
    if (w[j].t > w[i].t) slopes.push_back((w[j].offset - w[i].offset) / (w[j].t - w[i].t));
  };
  if (n <= ALL_PAIRS_UP_TO) {
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j) add(i, j);
  } else {
    for (size_t i = 0; i + n / 2 < n; ++i) add(i, i + n / 2);
  }
  return slopes.empty() ? 0 : median(slopes);
}

void fit(CaptureClock& c) {
  std::deque<ClockWindow>& w = c.windows;
  double slope = median_slope(w);
  std::vector<double> rest;
  for (const ClockWindow& x : w) rest.push_back(x.offset - slope * x.t);
  double intercept = median(rest);
  for (double& r : rest) r = std::fabs(r - intercept);
  double limit = std::max(OUTLIER_FLOOR_SEC, OUTLIER_SIGMAS * MAD_TO_SIGMA * median(rest));
  // Least squares through the windows on the line, about their mean moment.
  double mt = 0, mo = 0;
  size_t n = 0;
  for (ClockWindow& x : w) {
    x.inlier = std::fabs(x.offset - slope * x.t - intercept) <= limit;
    if (x.inlier) mt += x.t, mo += x.offset, ++n;
  }
  if (n < CLOCK_MIN_WINDOWS) return;
  mt /= double(n), mo /= double(n);
  double stt = 0, sto = 0;
  for (const ClockWindow& x : w)
    if (x.inlier) stt += (x.t - mt) * (x.t - mt), sto += (x.t - mt) * (x.offset - mo);
  if (stt <= 0) return;
  c.slope = sto / stt;
  c.intercept = mo - c.slope * mt;
  double sse = 0;
  for (const ClockWindow& x : w)
    if (x.inlier) sse += std::pow(x.offset - c.intercept - c.slope * x.t, 2);
  c.slopeError = std::sqrt(sse / double(n - 2) / stt);
  c.fitted = true;
  if (clock_measured(c)) {
    c.lastPpm = -c.slope * 1e6;
    c.everMeasured = true;
  }
}

void close_window(CaptureClock& c) {
  c.windows.push_back(c.current);
  if (c.windows.size() > CLOCK_MAX_WINDOWS) c.windows.pop_front();
  c.open = false;
  if (c.windows.size() < CLOCK_MIN_WINDOWS) {
    // The latest-starting pair so far stands for the moments, no slope yet: a window
    // that looks earlier may hold a start-up burst.
    c.slope = 0;
    c.intercept = c.windows.back().offset;
    return;
  }
  fit(c);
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
  if (frames <= 0) return;
  // The fit works in the clock's seconds.
  const double t = moment.time_since_epoch().count();
  double offset = t - frames / c.nominalRate;
  if (c.open && t - c.windowStart >= CLOCK_WINDOW_SEC) close_window(c);
  if (!c.open) {
    c.open = true;
    c.windowStart = t;
    c.current = {t, offset, true};
  } else if (offset < c.current.offset) {
    c.current = {t, offset, true};
  }
  if (c.windows.empty()) c.intercept = c.current.offset;
}

bool clock_measured(const CaptureClock& c) {
  return c.fitted && c.windows.size() >= CLOCK_MIN_WINDOWS && c.slopeError * 1e6 <= CLOCK_TRUSTED_PPM;
}

double clock_ppm(const CaptureClock& c) { return clock_measured(c) ? -c.slope * 1e6 : c.lastPpm; }

HostSeconds clock_span(const CaptureClock& c) {
  return HostSeconds{c.windows.size() < 2 ? 0 : c.windows.back().t - c.windows.front().t};
}

HostTime clock_time_of(const CaptureClock& c, double frame) {
  // t - frame / rate = intercept + slope t
  return HostTime{HostSeconds{(c.intercept + frame / c.nominalRate) / (1.0 - c.slope)}};
}

double clock_slew(ClockSlew& s, double target, HostTime now) {
  if (!s.started) {
    s.started = true;
    s.at = now;
  }
  double step = CLOCK_SLEW_PPM_PER_SEC * std::max(0.0, (now - s.at).count());
  s.at = now;
  s.ppm += std::clamp(target - s.ppm, -step, step);
  return s.ppm;
}

}  // namespace tsr
