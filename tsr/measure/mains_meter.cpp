#include "tsr/measure/mains_meter.h"

#include <algorithm>
#include <cmath>

namespace tsr {
namespace {

constexpr int POINTS_PER_CYCLE = 16;
constexpr double CROSSING_TURN = 0.75;  // cos(2 pi turns) rises through zero at 3/4 turn
constexpr double LEVEL_RISE_SEC = 0.1;
constexpr double LEVEL_FALL_SEC = 2.0;
constexpr double LOSS_DECAY_SEC = 10.0;  // the recent level forgets during a loss
constexpr int STARTUP_CYCLES = 5;        // without voltage this long, no-input cycles begin
constexpr int MIN_FIT_POINTS = 8;
// Of the amplitude before a loss: the points between tell its moment.
constexpr double LOSS_FALLING_FROM = 0.3;
constexpr double LOSS_FALLING_TO = 0.9;

double nominal_cycle(const MainsMeter& m) { return m.sampleRate / m.nominalHz; }

// The two readings' windows: the moving averages' lengths and the fits', in nominal cycles.
struct MeterWindow {
  int averages;
  double averageCycles[METER_AVERAGES];
  double fitCycles;    // a cycle's period
  double carryCycles;  // the run carried on to a loss: a longer fit extrapolates steadier
};
constexpr MeterWindow CLEAN_WINDOW = {3, {1, 1, 2}, FIT_CYCLES, FIT_CYCLES};
constexpr double FAST_FIT_CYCLES = 2;
constexpr MeterWindow FAST_WINDOW = {3, {1, 0.5, 0.5}, FAST_FIT_CYCLES, FIT_CYCLES};

const MeterWindow& window_of(MeterReading r) { return r == METER_FAST ? FAST_WINDOW : CLEAN_WINDOW; }

// Samples until all averages are full.
uint64_t phase_fill(const MainsMeter& m) {
  uint64_t n = 0;
  for (int k = 0; k < m.averages; ++k) n += m.average[k].re.size();
  return n;
}
// The phase's moment behind the sample count n: each average delays by half its length.
double phase_delay(const MainsMeter& m) {
  double d = 1;
  for (int k = 0; k < m.averages; ++k) d += 0.5 * double(m.average[k].re.size() - 1);
  return d;
}

void restart_filters(MainsMeter& m) {
  for (MeterAverage& a : m.average) {
    std::fill(a.re.begin(), a.re.end(), 0.0);
    std::fill(a.im.begin(), a.im.end(), 0.0);
    a.sumRe = a.sumIm = 0;
    a.pos = 0;
  }
  m.filled = 0;
  m.havePhase = false;
  m.recentAmplitude.clear();
  m.lastBad = m.n;
}

// The mixer restarts from the exact phase of sample n at every point.
void sync_oscillator(MainsMeter& m) {
  double turns = m.turnsPerSample * double(m.n);
  double a = -2.0 * M_PI * (turns - std::floor(turns));
  m.oscRe = std::cos(a);
  m.oscIm = std::sin(a);
}

void emit(MainsMeter& m, std::vector<MeterCycle>& out, double end, bool voltage, double periodUs) {
  out.push_back({end, periodUs, voltage});
  m.lastEnd = end;
  m.timelineStarted = true;
}

// Cycles standing in for time without readings, up to the moment until.
void fill_until(MainsMeter& m, std::vector<MeterCycle>& out, double until, bool toExactly) {
  bool hold = !m.gapIsLoss && m.lastPeriodUs > 0;
  double step = hold ? m.lastPeriodUs * 1e-6 * m.rateForUs : nominal_cycle(m);
  if (toExactly) {
    long count = std::lround((until - m.lastEnd) / step);
    if (count < 1) return;
    double spacing = (until - m.lastEnd) / double(count);
    double from = m.lastEnd;
    for (long i = 1; i <= count; ++i) emit(m, out, from + spacing * double(i), hold, m.lastPeriodUs);
    return;
  }
  while (m.lastEnd + step <= until) emit(m, out, m.lastEnd + step, hold, m.lastPeriodUs);
}

// Least-squares parabola through the run's phase between from and to: turns at
// centre + u boxLen are c[0] + c[1] u + c[2] u^2. False with too few points.
bool fit_phase(const MainsMeter& m, double centre, double from, double to, double c[3]) {
  double cyc = double(m.boxLen);
  double s[5] = {0, 0, 0, 0, 0}, t[3] = {0, 0, 0};
  double ref = 0;
  bool haveRef = false;
  int used = 0;
  for (const MeterPoint& p : m.run) {
    if (p.tau < from || p.tau > to) continue;
    if (!haveRef) ref = p.turns, haveRef = true;
    double u = (p.tau - centre) / cyc, y = p.turns - ref, uk = 1;
    for (int k = 0; k < 5; ++k, uk *= u) {
      s[k] += uk;
      if (k < 3) t[k] += uk * y;
    }
    ++used;
  }
  if (used < MIN_FIT_POINTS) return false;
  // Cramer's rule for [s0 s1 s2; s1 s2 s3; s2 s3 s4] c = t.
  auto det3 = [](double a, double b, double cc, double d, double e, double f, double g, double h, double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + cc * (d * h - e * g);
  };
  double det = det3(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
  if (!(std::fabs(det) > 1e-12)) return false;
  c[0] = det3(t[0], s[1], s[2], t[1], s[2], s[3], t[2], s[3], s[4]) / det + ref;
  c[1] = det3(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / det;
  c[2] = det3(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / det;
  return true;
}

// The period (µs) of turns per boxLen samples, or 0 when that is no frequency.
double period_of_slope(const MainsMeter& m, double turnsPerBox) {
  return turnsPerBox > 0 ? double(m.boxLen) / (turnsPerBox * m.rateForUs) * 1e6 : 0;
}

// The slope of the parabola through the phase over the fit's cycles around the cycle's middle.
double fit_period_us(const MainsMeter& m, const MeterPending& c) {
  double mid = 0.5 * (c.start + c.end);
  double half = 0.5 * m.fitCycles * m.boxLen;
  double crossingPeriod = (c.end - c.start) / m.rateForUs * 1e6;
  double k[3];
  if (!fit_phase(m, mid, mid - half, mid + half, k)) return crossingPeriod;
  double period = period_of_slope(m, k[1]);
  return period > 0 ? period : crossingPeriod;
}

void emit_ready(MainsMeter& m, std::vector<MeterCycle>& out, bool final) {
  double half = 0.5 * m.fitCycles * m.boxLen;
  while (!m.pending.empty()) {
    const MeterPending& c = m.pending.front();
    double mid = 0.5 * (c.start + c.end);
    if (!final && (m.run.empty() || m.run.back().tau < mid + half)) break;
    double period = c.periodUs > 0 ? c.periodUs : fit_period_us(m, c);
    if (!m.timelineStarted) m.lastEnd = c.start, m.timelineStarted = true;
    if (c.start > m.lastEnd) fill_until(m, out, c.start, true);
    emit(m, out, c.end, true, period);
    m.lastPeriodUs = period;
    m.gapIsLoss = false;
    m.pending.pop_front();
  }
}

// The filters of the last clean points reach one or two cycles short of the loss: the
// cycles up to it are found on the parabola through the run's last carryCycles cycles.
void carry_to_loss(MainsMeter& m) {
  if (m.run.empty() || !m.haveCrossing) return;
  double cyc = double(m.boxLen), last = m.run.back().tau;
  double k[3];
  if (!fit_phase(m, last, last - m.carryCycles * cyc, last, k)) return;
  auto turns_at = [&](double u) { return k[0] + u * (k[1] + u * k[2]); };
  auto slope_at = [&](double u) { return k[1] + 2 * u * k[2]; };
  double target = std::floor(turns_at((m.lastCrossing - last) / cyc) - CROSSING_TURN + 0.5) + 1 + CROSSING_TURN;
  for (;;) {
    double u = (m.lastCrossing - last) / cyc + 1;
    for (int i = 0; i < 4; ++i) {
      double d = slope_at(u);
      if (!(d > 0)) return;
      u -= (turns_at(u) - target) / d;
    }
    double end = last + u * cyc;
    if (!(end > m.lastCrossing) || end > m.lossAt) return;
    double period = period_of_slope(m, slope_at(0.5 * ((m.lastCrossing - last) / cyc + u)));
    if (!(period > 0)) return;
    m.pending.push_back({m.lastCrossing, end, period});
    m.lastCrossing = end;
    target += 1;
  }
}

void run_end(MainsMeter& m, std::vector<MeterCycle>& out) {
  emit_ready(m, out, true);
  m.run.clear();
  m.haveCrossing = false;
}

void run_add(MainsMeter& m, const MeterPoint& p, std::vector<MeterCycle>& out) {
  if (!m.run.empty()) {
    const MeterPoint& q = m.run.back();
    double k0 = std::floor(q.turns - CROSSING_TURN), k1 = std::floor(p.turns - CROSSING_TURN);
    for (double k = k0 + 1; k <= k1; k += 1) {
      double c = q.tau + (k + CROSSING_TURN - q.turns) / (p.turns - q.turns) * (p.tau - q.tau);
      if (m.haveCrossing) m.pending.push_back({m.lastCrossing, c});
      m.lastCrossing = c;
      m.haveCrossing = true;
    }
  }
  m.run.push_back(p);
  emit_ready(m, out, false);
  // Keep what the oldest waiting cycle's window still needs.
  double keepFrom = (m.pending.empty() ? m.lastCrossing : m.pending.front().start) - 0.5 * m.fitCycles * m.boxLen;
  size_t drop = 0;
  while (drop < m.run.size() && m.run[drop].tau < keepFrom - m.boxLen) ++drop;
  if (drop > m.run.size() / 2 && drop > 64) m.run.erase(m.run.begin(), m.run.begin() + long(drop));
}

void gap_point(MainsMeter& m, const MeterPoint& p, std::vector<MeterCycle>& out) {
  if (p.loss) m.gapIsLoss = true;
  if (!m.timelineStarted) {
    double startupEnd = STARTUP_CYCLES * nominal_cycle(m);
    if (p.tau < startupEnd) return;
    m.timelineStarted = true;
    m.lastEnd = p.tau - startupEnd;
    m.gapIsLoss = true;
  }
  fill_until(m, out, p.tau, false);
}

void confirm(MainsMeter& m, const MeterPoint& p, std::vector<MeterCycle>& out) {
  if (p.valid) {
    run_add(m, p, out);
    return;
  }
  const bool lossSeen = p.loss && m.lossAt >= 0;
  if (lossSeen) carry_to_loss(m);
  if (!m.run.empty() || !m.pending.empty()) run_end(m, out);
  if (lossSeen) {
    // The first no-input cycle ends where the voltage went.
    if (m.timelineStarted && m.lossAt > m.lastEnd + 1) emit(m, out, m.lossAt, false, 0);
    m.gapIsLoss = true;
    m.lossAt = -1;
  }
  gap_point(m, p, out);
}

// Where the voltage went, in samples. The amplitude over the last cycle falls along a
// straight line from that moment, by the amplitude before it over one cycle: each point
// on the way down tells the moment, their mean holds down the ripple at twice the mains.
double loss_moment(const MainsMeter& m) {
  const double cyc = double(m.boxLen), now = double(m.n);
  const size_t count = m.recentAmplitude.size();
  double before = 0, sum = 0;
  int nBefore = 0, nFalling = 0;
  for (size_t i = 0; i < count; ++i) {  // i points back from now
    double at = now - double(i * size_t(m.pointStep));
    if (at <= now - cyc) before += m.recentAmplitude[count - 1 - i], ++nBefore;
  }
  before = nBefore > 0 ? before / nBefore : m.level;
  for (size_t i = 0; i < count && before > 0; ++i) {
    double at = now - double(i * size_t(m.pointStep)), a = m.recentAmplitude[count - 1 - i] / before;
    if (at <= now - cyc) break;
    if (a < LOSS_FALLING_FROM || a > LOSS_FALLING_TO) continue;
    sum += at - cyc * (1 - a), ++nFalling;
  }
  double moment = nFalling > 0 ? sum / nFalling : now - cyc * (1 - m.amplitude / std::max(before, 1e-12));
  return std::clamp(moment, now - cyc, now);
}

void track_voltage(MainsMeter& m, double a1) {
  double dt = m.pointStep / m.sampleRate;
  const bool mains = presence_update(m.presence, a1);
  if (m.voltage) {
    if (a1 < LOSS_FRACTION * m.level || a1 < MIN_LEVEL || !mains) {
      m.voltage = false;
      m.lossAt = loss_moment(m);
      // Points whose filters reach past that moment are part of the loss.
      for (MeterPoint& q : m.unconfirmed)
        if (double(q.n) > m.lossAt) q.valid = false, q.loss = true;
      m.lastBad = m.n;
      return;
    }
    double tau = a1 > m.level ? LEVEL_RISE_SEC : LEVEL_FALL_SEC;
    m.level += (a1 - m.level) * std::min(1.0, dt / tau);
    return;
  }
  m.level = std::max(a1, m.level * std::exp(-dt / LOSS_DECAY_SEC));
  m.lastBad = m.n;
  if (a1 >= RECOVER_FRACTION * m.level && a1 >= MIN_LEVEL && mains) {
    m.voltage = true;
    m.everVoltage = true;
  }
}

void take_point(MainsMeter& m, std::vector<MeterCycle>& out) {
  double cyc = double(m.boxLen);
  if (m.filled >= uint64_t(m.boxLen)) {
    m.amplitude = 2.0 * std::hypot(m.average[0].sumRe, m.average[0].sumIm) / cyc;
    m.recentAmplitude.push_back(m.amplitude);
    if (m.recentAmplitude.size() > size_t(2 * POINTS_PER_CYCLE + 2)) m.recentAmplitude.pop_front();
    track_voltage(m, m.amplitude);
  }
  if (m.filled >= phase_fill(m)) {
    const MeterAverage& last = m.average[m.averages - 1];
    double angle = std::atan2(last.sumIm, last.sumRe);
    double tau = double(m.n) - phase_delay(m);
    double turns;
    if (m.havePhase) {
      double d = angle - m.lastAngle;
      d -= 2.0 * M_PI * std::floor((d + M_PI) / (2.0 * M_PI));
      turns = m.lastTurns + m.turnsPerSample * m.pointStep + d / (2.0 * M_PI);
    } else {
      turns = angle / (2.0 * M_PI) + m.turnsPerSample * tau;
    }
    m.havePhase = true;
    m.lastAngle = angle;
    m.lastTurns = turns;
    MeterPoint p;
    p.n = m.n;
    p.tau = tau;
    p.turns = turns;
    p.valid = m.voltage && m.n >= m.lastBad + phase_fill(m);
    p.loss = !m.voltage;
    m.unconfirmed.push_back(p);
  }
  while (!m.unconfirmed.empty() && m.unconfirmed.front().n + uint64_t(m.boxLen) <= m.n) {
    MeterPoint p = m.unconfirmed.front();
    m.unconfirmed.pop_front();
    confirm(m, p, out);
  }
  // Without filtered phase yet (start, restart) time still passes.
  if (m.filled < phase_fill(m) && m.filled >= uint64_t(m.pointStep)) {
    MeterPoint p;
    p.n = m.n;
    p.tau = double(m.n) - phase_delay(m);
    p.loss = !m.voltage && m.everVoltage;
    if (m.unconfirmed.empty()) confirm(m, p, out);
  }
  sync_oscillator(m);
}

}  // namespace

void meter_init(MainsMeter& m, double sampleRate, double nominalHz, MeterReading reading) {
  m = MainsMeter{};
  m.reading = reading;
  m.fitCycles = window_of(reading).fitCycles;
  m.carryCycles = window_of(reading).carryCycles;
  m.sampleRate = sampleRate;
  m.rateForUs = sampleRate;
  m.nominalHz = nominalHz;
  m.boxLen = std::max(8, int(std::lround(sampleRate / nominalHz)));
  m.pointStep = std::max(1, m.boxLen / POINTS_PER_CYCLE);
  m.turnsPerSample = nominalHz / sampleRate;
  double a = -2.0 * M_PI * m.turnsPerSample;
  m.stepRe = std::cos(a);
  m.stepIm = std::sin(a);
  const MeterWindow& w = window_of(reading);
  m.averages = w.averages;
  for (int k = 0; k < w.averages; ++k) {
    size_t len = size_t(std::max(1L, std::lround(w.averageCycles[k] * m.boxLen)));
    m.average[k].re.assign(len, 0.0);
    m.average[k].im.assign(len, 0.0);
  }
  m.untilPoint = m.pointStep;
  presence_init(m.presence, sampleRate, nominalHz);
  sync_oscillator(m);
}

void meter_set_true_rate(MainsMeter& m, double rate) { m.rateForUs = rate; }

void meter_feed(MainsMeter& m, const float* x, size_t count, std::vector<MeterCycle>& out) {
  for (size_t i = 0; i < count; ++i) {
    double v = x[i];
    presence_feed(m.presence, v);
    double zr = v * m.oscRe, zi = v * m.oscIm;
    double nr = m.oscRe * m.stepRe - m.oscIm * m.stepIm;
    m.oscIm = m.oscRe * m.stepIm + m.oscIm * m.stepRe;
    m.oscRe = nr;
    for (int k = 0; k < m.averages; ++k) {
      MeterAverage& a = m.average[k];
      a.sumRe += zr - a.re[a.pos];
      a.sumIm += zi - a.im[a.pos];
      a.re[a.pos] = zr;
      a.im[a.pos] = zi;
      if (++a.pos == a.re.size()) a.pos = 0;
      zr = a.sumRe, zi = a.sumIm;
    }
    ++m.n;
    ++m.filled;
    if (--m.untilPoint == 0) {
      m.untilPoint = m.pointStep;
      take_point(m, out);
    }
  }
}

void meter_gap(MainsMeter& m, uint64_t lost, std::vector<MeterCycle>& out, bool noInput) {
  // What was measured before the gap is final now.
  while (!m.unconfirmed.empty()) {
    MeterPoint p = m.unconfirmed.front();
    m.unconfirmed.pop_front();
    confirm(m, p, out);
  }
  run_end(m, out);
  if (noInput) m.gapIsLoss = true;
  m.n += lost;
  restart_filters(m);
  sync_oscillator(m);
}

void meter_finish(MainsMeter& m, std::vector<MeterCycle>& out) {
  while (!m.unconfirmed.empty()) {
    MeterPoint p = m.unconfirmed.front();
    m.unconfirmed.pop_front();
    confirm(m, p, out);
  }
  run_end(m, out);
}

double meter_span_samples(const MainsMeter& m) { return m.fitCycles * m.boxLen + double(phase_fill(m)); }

}  // namespace tsr
