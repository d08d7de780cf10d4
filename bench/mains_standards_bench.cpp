// The mains measuring core under the test conditions of the synchrophasor standard (M and
// P class frequency limits) and of the power-quality standard (Class A), each beside its
// limit: the meter's clean and fast readings, their day files' (whole µs, the rest carried
// on) and a naive zero-crossing counter, with the Cramér-Rao bound of one reading. The
// clean reading is judged by the M class's limits, the fast one by the P class's.
//
// Per-reading error: a reading's frequency against the true frequency of the cycle whose
// end lies nearest, the worst over the run (the first and last second left out). Day
// file: the worst 1-s mean of the rounded periods against the true mean. Steps: the peak
// excursion from the steady frequency after the step, and how long the readings stay more
// than 5 mHz off (from the first such reading to the last). Noise: a reading's RMS error
// at 60, 40 and 20 dB SNR. Otherwise 60 dB SNR, 48 kHz 16 bit, the usual 5 % 3rd and 3 %
// 5th harmonic and DC.
//
// Usage: bench_mains_standards_bench [SECONDS]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/mains_signal.h"
#include "bench/naive_counter.h"
#include "tsr/measure/mains_meter.h"
#include "tsr/measure/source_cycle.h"

namespace {

constexpr double SNR_DB = 60;
constexpr double EDGE_SEC = 1.0;
constexpr double STEP_AT = 5.0;
constexpr double STEP_BAND_MHZ = 5.0;
constexpr double MATCH_SEC = 0.005;

using bench::Reading;

std::vector<Reading> run_meter(const bench::Signal& sig, double nominal, tsr::MeterReading mode) {
  tsr::MainsMeter m;
  tsr::meter_init(m, 48000, nominal, mode);
  tsr::meter_set_true_rate(m, sig.trueRate);
  std::vector<tsr::MeterCycle> out;
  tsr::meter_feed(m, sig.samples.data(), sig.samples.size(), out);
  tsr::meter_finish(m, out);
  std::vector<Reading> rs;
  for (const tsr::MeterCycle& c : out)
    if (c.voltage) rs.push_back({c.endSample / sig.trueRate, c.periodUs});
  return rs;
}

std::vector<Reading> day_file(const std::vector<Reading>& rs) {
  tsr::PeriodRounding r;
  std::vector<Reading> out;
  for (const Reading& x : rs) out.push_back({x.end, double(tsr::sample_of_period(r, true, x.periodUs).periodUs)});
  return out;
}

// The true period (µs) of the cycle ending nearest to end; < 0 when none is near.
double truth_us(const bench::Signal& sig, double end) {
  const std::vector<double>& e = sig.cycleEnds;
  auto it = std::lower_bound(e.begin(), e.end(), end);
  if (it == e.end() || (it != e.begin() && end - *(it - 1) < *it - end)) --it;
  if (it == e.begin() || std::fabs(*it - end) > MATCH_SEC) return -1;
  return (*it - *(it - 1)) * 1e6;
}

double worst_reading_mhz(const std::vector<Reading>& rs, const bench::Signal& sig, double seconds) {
  double worst = 0;
  for (const Reading& r : rs) {
    if (r.end < EDGE_SEC || r.end > seconds - EDGE_SEC) continue;
    double t = truth_us(sig, r.end);
    if (t > 0) worst = std::max(worst, std::fabs(1e9 / r.periodUs - 1e9 / t));
  }
  return worst;
}

double worst_second_mhz(const std::vector<Reading>& rs, const bench::Signal& sig, double seconds) {
  std::vector<double> est(size_t(seconds) + 1, 0), tru(est.size(), 0);
  std::vector<int> n(est.size(), 0);
  for (const Reading& r : rs) {
    double t = truth_us(sig, r.end);
    if (t < 0) continue;
    size_t s = size_t(r.end);
    est[s] += r.periodUs, tru[s] += t, ++n[s];
  }
  double worst = 0;
  for (size_t s = 1; s + 1 < est.size(); ++s)
    if (n[s] > 10) worst = std::max(worst, std::fabs(1e9 * n[s] / est[s] - 1e9 * n[s] / tru[s]));
  return worst;
}

struct StepScore {
  double peakMhz = 0, outsideMs = 0;
};
StepScore step_score(const std::vector<Reading>& rs, double steadyHz) {
  StepScore s;
  double first = -1, last = -1;
  for (const Reading& r : rs) {
    if (r.end < STEP_AT - 1 || r.end > STEP_AT + 2) continue;
    double off = std::fabs(1e9 / r.periodUs - steadyHz * 1000);
    s.peakMhz = std::max(s.peakMhz, off);
    if (off > STEP_BAND_MHZ) {
      if (first < 0) first = r.end;
      last = r.end;
    }
  }
  if (first >= 0) s.outsideMs = (last - first) * 1000 + 1000 / steadyHz;  // the first cycle counts whole
  return s;
}

double rms_us(const std::vector<Reading>& rs, const bench::Signal& sig, double seconds) {
  double sum = 0;
  size_t n = 0;
  for (const Reading& r : rs) {
    if (r.end < EDGE_SEC || r.end > seconds - EDGE_SEC) continue;
    double t = truth_us(sig, r.end);
    if (t > 0) sum += (r.periodUs - t) * (r.periodUs - t), ++n;
  }
  return n ? std::sqrt(sum / double(n)) : 0;
}

double crb_mhz(double span, double snrDb) {
  double eta = std::pow(10.0, snrDb / 10.0);
  double varF = 12.0 / (4 * M_PI * M_PI * eta * span * (span * span - 1));
  return std::sqrt(varF) * 48000 * 1000;  // cycles per sample to mHz
}

// The bound as the spread of a 50 Hz period, µs.
double crb_us(double span, double snrDb) { return crb_mhz(span, snrDb) * 1e-3 / (50.0 * 50.0) * 1e6; }

enum Kind { ACCURACY, STEP, NOISE };

// Which reading a row judges: the clean one against the M class, the fast one against P.
enum Judged { M_ROW = 1, P_ROW = 2, BOTH = M_ROW | P_ROW, NEITHER = 0 };

struct Condition {
  const char* name;
  Kind kind;
  double nominal;
  std::function<void(bench::SignalRecipe&)> make;
  double limitMhz;  // per reading; steps: ms beyond 5 mHz
  const char* limit;
  int judged;
  double seconds = 0;  // 0: as long as the others (a ramp: 48.5-51.5 Hz measured)
};

constexpr tsr::MeterReading MODES[] = {tsr::METER_CLEAN, tsr::METER_FAST};
constexpr int MODE_COUNT = 2;
constexpr int MODE_CLASS[MODE_COUNT] = {M_ROW, P_ROW};

bench::SignalRecipe base(double hz) {
  bench::SignalRecipe r;
  r.snrDb = SNR_DB;
  r.clockPpm = 0;
  r.slowSwing = 0;
  r.clip = 1;  // the conditions are clean waveforms
  r.hz = [hz](double) { return hz; };
  return r;
}

std::function<void(bench::SignalRecipe&)> steady(double hz) {
  return [hz](bench::SignalRecipe& r) { r = base(hz); };
}
std::function<void(bench::SignalRecipe&)> harmonic(int order) {
  return [order](bench::SignalRecipe& r) {
    r = base(50);
    r.third = r.fifth = 0;
    r.harmonic = order, r.harmonicLevel = 0.1;
  };
}
std::function<void(bench::SignalRecipe&)> noisy(double snrDb) {
  return [snrDb](bench::SignalRecipe& r) {
    r = base(50);
    r.snrDb = snrDb;
  };
}
std::function<void(bench::SignalRecipe&)> tone(double hz) {
  return [hz](bench::SignalRecipe& r) {
    r = base(50);
    r.toneHz = hz, r.toneLevel = 0.1;
  };
}

}  // namespace

int main(int argc, char** argv) {
  double secs = argc > 1 ? std::atof(argv[1]) : 12;
  if (!(secs >= 10)) secs = 10;
  const Condition conditions[] = {
      {"steady 47.5 Hz", ACCURACY, 50, steady(47.5), 5, "5 (M, P)", BOTH},
      {"steady 50.0 Hz", ACCURACY, 50, steady(50.0), 5, "5 (M, P)", BOTH},
      {"steady 52.5 Hz", ACCURACY, 50, steady(52.5), 5, "5 (M, P)", BOTH},
      {"steady 57 Hz (60)", ACCURACY, 60, steady(57), 5, "5 (M, P)", BOTH},
      {"steady 63 Hz (60)", ACCURACY, 60, steady(63), 5, "5 (M, P)", BOTH},
      {"harmonic 2nd 10%", ACCURACY, 50, harmonic(2), 25, "25 (M)", M_ROW},
      {"harmonic 3rd 10%", ACCURACY, 50, harmonic(3), 25, "25 (M)", M_ROW},
      {"harmonic 13th 10%", ACCURACY, 50, harmonic(13), 25, "25 (M)", M_ROW},
      {"harmonic 50th 10%", ACCURACY, 50, harmonic(50), 25, "25 (M)", M_ROW},
      {"tone 10 Hz 10%", ACCURACY, 50, tone(10), 10, "10 (M)", M_ROW},
      {"tone 19 Hz 10%", ACCURACY, 50, tone(19), 10, "10 (M)", M_ROW},
      {"tone 25 Hz 10%", ACCURACY, 50, tone(25), 10, "10 (M)", M_ROW},
      {"tone 75 Hz 10%", ACCURACY, 50, tone(75), 10, "10 (M)", M_ROW},
      {"tone 81 Hz 10%", ACCURACY, 50, tone(81), 10, "10 (M)", M_ROW},
      {"tone 90 Hz 10%", ACCURACY, 50, tone(90), 10, "10 (M)", M_ROW},
      {"tone 120 Hz 10%", ACCURACY, 50, tone(120), 10, "10 (M)", M_ROW},
      {"tone 1234 Hz 10%", ACCURACY, 50, tone(1234), 10, "10 (M)", M_ROW},
      {"tone 2490 Hz 10%", ACCURACY, 50, tone(2490), 10, "10 (M)", M_ROW},
      {"AM 10% at 2 Hz", ACCURACY, 50,
       [](bench::SignalRecipe& r) {
         r = base(50);
         r.gain = [](double t) { return 1 + 0.1 * std::cos(2 * M_PI * 2 * t); };
       },
       60, "60 (P)", BOTH},
      {"PM 0.1 rad at 2 Hz", ACCURACY, 50,
       [](bench::SignalRecipe& r) {
         r = base(50);
         r.hz = [](double t) { return 50 - 0.1 * 2 * std::sin(2 * M_PI * 2 * t); };
       },
       60, "60 (P)", BOTH},
      {"ramp +1 Hz/s", ACCURACY, 50,
       [](bench::SignalRecipe& r) {
         r = base(50);
         r.hz = [](double t) { return 47.5 + t; };
       },
       10, "10 (M, P)", BOTH, 6},
      {"ramp -1 Hz/s", ACCURACY, 50,
       [](bench::SignalRecipe& r) {
         r = base(50);
         r.hz = [](double t) { return 52.5 - t; };
       },
       10, "10 (M, P)", BOTH, 6},
      {"noise 60 dB (us)", NOISE, 50, noisy(60), -1, "(none)", NEITHER},
      {"noise 40 dB (us)", NOISE, 50, noisy(40), -1, "(none)", NEITHER},
      {"noise 20 dB (us)", NOISE, 50, noisy(20), -1, "(none)", NEITHER},
      {"amplitude +10%", STEP, 50,
       [](bench::SignalRecipe& r) {
         r = base(50);
         r.gain = [](double t) { return t < STEP_AT ? 1.0 : 1.1; };
       },
       90, "90 ms (P)", P_ROW},
      {"amplitude -10%", STEP, 50,
       [](bench::SignalRecipe& r) {
         r = base(50);
         r.gain = [](double t) { return t < STEP_AT ? 1.0 : 0.9; };
       },
       90, "90 ms (P)", P_ROW},
      {"phase +10 deg", STEP, 50,
       [](bench::SignalRecipe& r) {
         r = base(50);
         r.phaseStepAt = STEP_AT, r.phaseStepTurns = 10.0 / 360;
       },
       90, "90 ms (P)", P_ROW},
      {"sag to 50% 0.5 s", STEP, 50,
       [](bench::SignalRecipe& r) {
         r = base(50);
         r.gain = [](double t) { return t >= STEP_AT && t < STEP_AT + 0.5 ? 0.5 : 1.0; };
       },
       -1, "(none)", NEITHER},
  };
  double span[MODE_COUNT];
  for (int k = 0; k < MODE_COUNT; ++k) {
    tsr::MainsMeter probe;
    tsr::meter_init(probe, 48000, 50, MODES[k]);
    span[k] = tsr::meter_span_samples(probe);
  }
  std::printf(
      "%g s each, 60 dB SNR; per-reading errors in mHz; a clean reading rests on %.3f s, a fast one on %.3f s\n", secs,
      span[0] / 48000, span[1] / 48000);
  std::printf("the clean reading is judged by the M class's limits, the fast one by the P class's\n\n");
  std::printf("%-20s | %8s %8s %8s %8s %8s | %7s %7s | %9s | %s\n", "condition", "clean", "fast", "day cln", "day fst",
              "naive", "CRB cln", "CRB fst", "limit", "clean, fast");
  int missed = 0;
  auto verdict = [&](const Condition& c, int k, bool met) -> const char* {
    if (!(c.judged & MODE_CLASS[k])) return "-";
    missed += !met;
    return met ? "met" : "MISSED";
  };
  for (const Condition& c : conditions) {
    bench::SignalRecipe recipe;
    c.make(recipe);
    const double len = c.seconds > 0 ? c.seconds : secs;
    recipe.seconds = len;
    bench::Signal sig = bench::make_signal(recipe);
    std::vector<Reading> meter[MODE_COUNT];
    for (int k = 0; k < MODE_COUNT; ++k) meter[k] = run_meter(sig, c.nominal, MODES[k]);
    std::vector<Reading> naive = bench::run_naive(sig, c.nominal);
    if (c.kind == STEP) {
      double steady = recipe.hz(0);
      StepScore m[MODE_COUNT] = {step_score(meter[0], steady), step_score(meter[1], steady)};
      StepScore n = step_score(naive, steady);
      const char* v0 = verdict(c, 0, m[0].outsideMs <= c.limitMhz);
      const char* v1 = verdict(c, 1, m[1].outsideMs <= c.limitMhz);
      std::printf("%-20s | peak %.1f / %.1f / %.1f mHz, beyond 5 mHz %.0f / %.0f / %.0f ms | %9s | %s, %s\n", c.name,
                  m[0].peakMhz, m[1].peakMhz, n.peakMhz, m[0].outsideMs, m[1].outsideMs, n.outsideMs, c.limit, v0, v1);
      continue;
    }
    if (c.kind == NOISE) {
      std::printf("%-20s | %8.3f %8.3f %8s %8s %8.2f | %7.3f %7.3f | %9s | -, -\n", c.name, rms_us(meter[0], sig, len),
                  rms_us(meter[1], sig, len), "", "", rms_us(naive, sig, len), crb_us(span[0], recipe.snrDb),
                  crb_us(span[1], recipe.snrDb), c.limit);
      continue;
    }
    double m[MODE_COUNT], d[MODE_COUNT];
    for (int k = 0; k < MODE_COUNT; ++k)
      m[k] = worst_reading_mhz(meter[k], sig, len), d[k] = worst_second_mhz(day_file(meter[k]), sig, len);
    double n = worst_reading_mhz(naive, sig, len);
    const char* v0 = verdict(c, 0, m[0] <= c.limitMhz);
    const char* v1 = verdict(c, 1, m[1] <= c.limitMhz);
    std::printf("%-20s | %8.2f %8.2f %8.3f %8.3f %8.1f | %7.4f %7.4f | %9s | %s, %s\n", c.name, m[0], m[1], d[0], d[1],
                n, crb_mhz(span[0], SNR_DB), crb_mhz(span[1], SNR_DB), c.limit, v0, v1);
  }
  std::printf("\nday: worst 1-s mean of the day file's whole-us periods (Class A asks 10 mHz of 10-s means)\n");
  std::printf("noise: RMS of a reading's period against the truth, us, and the bound as a period's spread\n");
  std::printf("steps: clean / fast / naive; the P class has no out-of-band limit (the tone rows)\n");
  std::printf("%s\n", missed ? "some limits MISSED" : "all limits met");
  return missed ? 1 : 0;
}
