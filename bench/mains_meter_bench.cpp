// Accuracy and speed of the mains measuring core against a naive zero-crossing counter
// and the Cramér-Rao bound, over synthetic signals whose true periods are known.
//
// Per-cycle RMS: the readings (before rounding to whole µs) against the true period of
// the cycle whose end lies nearest. Worst 1-s mean: the largest difference between the
// mean frequency of a second's readings and the true mean frequency of that second.
// The naive counter takes the first sample after the raw signal rises through zero
// (ignoring crossings within half a cycle of the last), as a first hobby sketch does.
// The bound is for a sinusoid with the fundamental's SNR observed over the span of
// samples one reading of the estimator rests on. Around the step (0.2 s either side)
// the readings count for the settling time only, around the ramp's rounded turns
// (0.15 s either side) for the largest error there. Both estimators get the clock
// correction (+50 ppm) that the sources apply.
//
// Usage: bench_mains_meter_bench [SECONDS]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/mains_signal.h"
#include "bench/naive_counter.h"
#include "tsr/measure/mains_meter.h"

namespace {

using bench::Reading;

struct Score {
  double rmsUs = 0, worstMeanMhz = 0, settleSec = -1, transientMaxUs = 0;
  size_t readings = 0, missed = 0;
};

enum Transient { NONE, STEP, TURNS };

constexpr double STEP_AT = 15.0, STEP_HZ = 0.2, STEP_SETTLE = 0.2;
constexpr double TURN_SEC = 0.15;

// Readings this close to a step or to a turn of the ramp are scored apart.
bool in_transient(Transient tr, double t) {
  if (tr == STEP) return std::fabs(t - STEP_AT) < STEP_SETTLE;
  if (tr == TURNS) return std::fabs(t - std::floor(t) - 0.5) < TURN_SEC;
  return false;
}

Score score(const std::vector<Reading>& rs, const bench::Signal& sig, Transient tr) {
  bool step = tr == STEP;
  Score sc;
  const std::vector<double>& ends = sig.cycleEnds;
  double sum2 = 0;
  std::vector<double> estSum(size_t(ends.back()) + 2, 0), trueSum(estSum.size(), 0);
  std::vector<int> count(estSum.size(), 0);
  double lastBad = -1;
  for (const Reading& r : rs) {
    auto it = std::lower_bound(ends.begin(), ends.end(), r.end);
    if (it == ends.end() || (it != ends.begin() && r.end - *(it - 1) < *it - r.end)) --it;
    if (it == ends.begin() || std::fabs(*it - r.end) > 0.005) {
      ++sc.missed;
      continue;
    }
    double truth = (*it - *(it - 1)) * 1e6;
    double err = r.periodUs - truth;
    if (step && *it > STEP_AT && *it < STEP_AT + 1.0 && std::fabs(err) > 0.1 * STEP_HZ / 50.0 / 50.0 * 1e6)
      lastBad = *it;
    if (in_transient(tr, *it)) {
      sc.transientMaxUs = std::max(sc.transientMaxUs, std::fabs(err));
      continue;
    }
    sum2 += err * err;
    ++sc.readings;
    size_t sec = size_t(*it);
    estSum[sec] += 1e6 / r.periodUs;
    trueSum[sec] += 1e6 / truth;
    ++count[sec];
  }
  sc.rmsUs = sc.readings ? std::sqrt(sum2 / double(sc.readings)) : 0;
  for (size_t s = 1; s + 1 < count.size(); ++s)  // whole seconds, after the start
    if (count[s] > 10)
      sc.worstMeanMhz = std::max(sc.worstMeanMhz, std::fabs(estSum[s] - trueSum[s]) / count[s] * 1000.0);
  if (step) sc.settleSec = lastBad < 0 ? 0 : lastBad - STEP_AT;
  return sc;
}

std::vector<Reading> run_meter(const bench::Signal& sig, double* seconds) {
  tsr::MainsMeter m;
  tsr::meter_init(m, 48000, 50);
  tsr::meter_set_true_rate(m, sig.trueRate);
  std::vector<tsr::MeterCycle> out;
  auto t0 = std::chrono::steady_clock::now();
  const size_t chunk = 4800;
  for (size_t i = 0; i < sig.samples.size(); i += chunk)
    tsr::meter_feed(m, sig.samples.data() + i, std::min(chunk, sig.samples.size() - i), out);
  tsr::meter_finish(m, out);
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::vector<Reading> rs;
  for (const tsr::MeterCycle& c : out)
    if (c.voltage) rs.push_back({c.endSample / sig.trueRate, c.periodUs});
  return rs;
}

// Cramér-Rao bound of one cycle's period for a sinusoid observed over span samples.
double crb_us(double snrDb, double span, double rate, double hz) {
  double eta = std::pow(10.0, snrDb / 10.0);
  double varF = 12.0 / (4 * M_PI * M_PI * eta * span * (span * span - 1));  // (cycles/sample)^2
  double f = hz / rate;
  return std::sqrt(varF) / (f * f * rate) * 1e6;
}

struct Scenario {
  const char* name;
  double (*hz)(double);
  Transient transient;
};

double drift(double t) { return 50 + 0.03 * std::sin(2 * M_PI * t / 23) + 0.015 * std::sin(2 * M_PI * t / 7.1); }
double step(double t) { return t < STEP_AT ? 49.95 : 49.95 + STEP_HZ; }
// Up and down between about 49.5 and 50.5 Hz at 1 Hz/s, the turns rounded over 0.2 s.
double ramp(double t) {
  const double r = 0.1;
  double p = std::fmod(t + 0.5, 2.0);  // 0 and 2 troughs, 1 the peak
  double d = std::fabs(p - 1);         // 0 at the peak, 1 at a trough
  if (d < r) return 50.5 - r / 2 - d * d / (2 * r);
  if (d > 1 - r) return 49.5 + r / 2 + (1 - d) * (1 - d) / (2 * r);
  return 50.5 - d;
}

}  // namespace

int main(int argc, char** argv) {
  double secs = argc > 1 ? std::atof(argv[1]) : 30;
  if (!(secs >= 20)) secs = 20;
  const Scenario scenarios[] = {{"drift", drift, NONE}, {"+0.2 Hz step", step, STEP}, {"1 Hz/s ramp", ramp, TURNS}};
  const double snrs[] = {60, 40, 20};
  struct Target {
    double rms, mean;
  };
  const Target targets[] = {{0.3, -1}, {1.0, 0.5}, {5.0, 2.0}};
  tsr::MainsMeter probe;
  tsr::meter_init(probe, 48000, 50);
  double span = tsr::meter_span_samples(probe);
  std::printf("48 kHz 16-bit, clock +50 ppm (corrected), 5 %% 3rd + 3 %% 5th harmonic, DC, clipping, %g s each\n",
              secs);
  std::printf("one reading rests on %.0f samples (%.3f s)\n\n", span, span / 48000);
  std::printf("%-14s %4s | %-22s | %-22s | %8s | %s\n", "", "", "  this estimator", "  naive zero crossing", "CRB",
              "target");
  std::printf("%-14s %4s | %10s %11s | %10s %11s | %8s | %s\n", "signal", "SNR", "RMS us", "1-s mHz", "RMS us",
              "1-s mHz", "RMS us", "RMS us / 1-s mHz");
  double busy = 0, audio = 0;
  bool allMet = true;
  std::string settle, turns;
  for (const Scenario& sc : scenarios) {
    for (size_t k = 0; k < 3; ++k) {
      bench::SignalRecipe recipe;
      recipe.seconds = secs;
      recipe.snrDb = snrs[k];
      recipe.hz = sc.hz;
      recipe.seed = uint32_t(7 + k);
      bench::Signal sig = bench::make_signal(recipe);
      double took = 0;
      Score est = score(run_meter(sig, &took), sig, sc.transient);
      Score nai = score(bench::run_naive(sig, 50), sig, sc.transient);
      busy += took;
      audio += secs;
      bool met = est.rmsUs <= targets[k].rms && (targets[k].mean < 0 || est.worstMeanMhz <= targets[k].mean);
      if (sc.transient == STEP) met = met && est.settleSec <= 0.2;
      allMet = allMet && met;
      char tgt[32];
      if (targets[k].mean < 0)
        std::snprintf(tgt, sizeof tgt, "<= %.1f", targets[k].rms);
      else
        std::snprintf(tgt, sizeof tgt, "<= %.1f / %.1f", targets[k].rms, targets[k].mean);
      std::printf("%-14s %4.0f | %10.3f %11.3f | %10.2f %11.2f | %8.3f | %-14s %s\n", sc.name, snrs[k], est.rmsUs,
                  est.worstMeanMhz, nai.rmsUs, nai.worstMeanMhz, crb_us(snrs[k], span, 48000, 50), tgt,
                  met ? "met" : "MISSED");
      if (sc.transient == TURNS) {
        char b[96];
        std::snprintf(b, sizeof b, "  %2.0f dB: at most %.2f us\n", snrs[k], est.transientMaxUs);
        turns += b;
      }
      if (sc.transient == STEP) {
        char b[96];
        std::snprintf(b, sizeof b, "  %2.0f dB: %.2f s%s\n", snrs[k], est.settleSec,
                      est.settleSec <= 0.2 ? "" : " (MISSED)");
        settle += b;
      }
      if (est.missed) std::printf("%21s %zu readings matched no true cycle\n", "", est.missed);
    }
  }
  std::printf("\nstep followed (every reading within 10 %% of the step from then on), target <= 0.2 s:\n%s",
              settle.c_str());
  std::printf("\nat the ramp's turns (10 Hz/s², within %.2f s of them, not in the rows above):\n%s", TURN_SEC,
              turns.c_str());
  double speed = audio / busy;
  std::printf("\nprocessing: %.0f x real time on one core (target >= 200) %s\n", speed,
              speed >= 200 ? "met" : "MISSED");
  allMet = allMet && speed >= 200;
  std::printf("%s\n", allMet ? "all targets met" : "some targets MISSED");
  return allMet ? 0 : 1;
}
