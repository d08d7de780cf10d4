// The meter at the edges of what it measures: the first and last readings of a recording,
// whose windows reach past it, and a voltage loss: whether every cycle that ended before
// it has its reading, how far those readings are off, and where the first no-input cycle
// (the FFFFh reading) ends against the moment the voltage went. 48 kHz 16 bit, the usual
// 5 % 3rd and 3 % 5th harmonic and DC; truth from the synthetic signal.
//
// Usage: bench_mains_edges_bench
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/mains_signal.h"
#include "tsr/measure/mains_meter.h"

namespace {

constexpr double SECONDS = 4;
constexpr double LOSS_AT = 2.0;  // s, and an eighth of a cycle on for each of the phases
constexpr int LOSS_PHASES = 8;
constexpr double WHOLE_MARGIN = 1e-3;  // s: a cycle ending this close to the loss may go either way
constexpr int EDGE_READINGS = 2;
constexpr double MATCH_SEC = 0.005;

struct Grid {
  double hz, nominal;
};

bench::SignalRecipe recipe(double hz, double snrDb) {
  bench::SignalRecipe r;
  r.seconds = SECONDS;
  r.snrDb = snrDb;
  r.clockPpm = 0;
  r.slowSwing = 0;
  r.clip = 1;
  r.hz = [hz](double) { return hz; };
  return r;
}

std::vector<tsr::MeterCycle> run(const bench::Signal& sig, double nominal) {
  tsr::MainsMeter m;
  tsr::meter_init(m, 48000, nominal);
  tsr::meter_set_true_rate(m, sig.trueRate);
  std::vector<tsr::MeterCycle> out;
  tsr::meter_feed(m, sig.samples.data(), sig.samples.size(), out);
  tsr::meter_finish(m, out);
  return out;
}

// mHz off the steady frequency; a reading whose end is no true cycle's end counts as NaN.
double error_mhz(const bench::Signal& sig, const tsr::MeterCycle& c, double hz) {
  double end = c.endSample / sig.trueRate;
  auto it = std::lower_bound(sig.cycleEnds.begin(), sig.cycleEnds.end(), end - MATCH_SEC);
  if (it == sig.cycleEnds.end() || std::fabs(*it - end) > MATCH_SEC) return NAN;
  return std::fabs(1e9 / c.periodUs - hz * 1000);
}

void edges(const Grid& g, double snrDb) {
  bench::Signal sig = bench::make_signal(recipe(g.hz, snrDb));
  std::vector<tsr::MeterCycle> out = run(sig, g.nominal);
  double edge = 0, inner = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double e = error_mhz(sig, out[i], g.hz);
    bool atEdge = i < EDGE_READINGS || i + EDGE_READINGS >= out.size();
    double& worst = atEdge ? edge : inner;
    worst = std::isnan(e) ? INFINITY : std::max(worst, e);
  }
  std::printf("%-10.1f %4.0f dB | %8.2f %8.2f\n", g.hz, snrDb, edge, inner);
}

void loss(const Grid& g, double snrDb) {
  int missing = 0, late = 0;
  double worstStampMs = 0, worstCarried = 0;
  for (int j = 0; j < LOSS_PHASES; ++j) {
    const double at = LOSS_AT + double(j) / (LOSS_PHASES * g.hz);
    bench::SignalRecipe r = recipe(g.hz, snrDb);
    r.gain = [at](double t) { return t < at ? 1.0 : 0.0; };
    bench::Signal sig = bench::make_signal(r);
    std::vector<tsr::MeterCycle> out = run(sig, g.nominal);
    double lastReading = -1, stamp = -1;
    for (const tsr::MeterCycle& c : out) {
      double end = c.endSample / sig.trueRate;
      if (!c.voltage) {
        stamp = end;
        break;
      }
      lastReading = end;
      if (end > at - 3.0 / g.hz) worstCarried = std::max(worstCarried, error_mhz(sig, c, g.hz));
      if (end > at + MATCH_SEC) ++late;
    }
    double lastWhole = 0;
    for (double e : sig.cycleEnds)
      if (e <= at - WHOLE_MARGIN) lastWhole = e;
    for (double e : sig.cycleEnds)
      if (e > lastReading + MATCH_SEC && e <= lastWhole + MATCH_SEC / 10) ++missing;
    double off = stamp < 0 ? INFINITY : (stamp - at) * 1000;
    if (std::fabs(off) > std::fabs(worstStampMs)) worstStampMs = off;
  }
  std::printf("%-10.1f %4.0f dB | %8d %8d %10.2f %12.2f\n", g.hz, snrDb, missing, late, worstStampMs, worstCarried);
}

}  // namespace

int main() {
  const Grid grids[] = {{42.5, 50}, {47.5, 50}, {50, 50}, {51, 50}, {52.5, 50}, {57, 60}, {63, 60}};
  const double snrs[] = {60, 40};
  std::printf("first and last %d readings of a %.0f s recording against the others, worst mHz\n\n", EDGE_READINGS,
              SECONDS);
  std::printf("%-10s %7s | %8s %8s\n", "Hz", "SNR", "edges", "inside");
  for (const Grid& g : grids)
    for (double s : snrs) edges(g, s);
  std::printf(
      "\nvoltage lost at %d moments a cycle apart by eighths: whole cycles before it without a reading,\n"
      "readings after it, worst offset of the FFFFh reading's moment (ms), worst mHz of the last 3 readings\n\n",
      LOSS_PHASES);
  std::printf("%-10s %7s | %8s %8s %10s %12s\n", "Hz", "SNR", "missing", "late", "stamp ms", "last 3 mHz");
  for (const Grid& g : grids)
    for (double s : snrs) loss(g, s);
  return 0;
}
