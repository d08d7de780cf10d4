/*
 * Produces one reading per 20 ms cycle from state that sim_init must set up first. sim_next
 * advances two drifts, then the dip, then the voltage loss, and adds noise last. All randomness
 * comes from one generator in SimState, so adding, dropping or reordering a draw changes every
 * later reading for a given seed.
 */
#include "tsr/sim_source.h"

#include <cmath>

namespace tsr {
namespace {

constexpr double kCycleSec = 0.02;
constexpr double kNominalHz = 50.0;
// Two drifts (Ornstein-Uhlenbeck): minutes and an hour, a few hundredths of a hertz.
constexpr double kFastTauSec = 300.0, kFastSdHz = 0.03;
constexpr double kSlowTauSec = 3600.0, kSlowSdHz = 0.05;
constexpr double kNoiseSdHz = 0.002;
constexpr double kDipEverySec = 1800.0;
constexpr double kLossEverySec = 6.0 * 3600.0;

uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits times 2^-53 give a value from 0 up to, but not including, 1.
double uniform(SimState& s) { return double(splitmix(s.rng) >> 11) * (1.0 / 9007199254740992.0); }
double uniform(SimState& s, double lo, double hi) { return lo + (hi - lo) * uniform(s); }
uint32_t cycles_of(double sec) { return uint32_t(sec / kCycleSec); }

// Box-Muller yields two values per pair of draws; the second is kept for the next call.
double normal(SimState& s) {
  if (s.haveSpare) {
    s.haveSpare = false;
    return s.spare;
  }
  double u = uniform(s), v = uniform(s);
  double r = std::sqrt(-2.0 * std::log(u > 0 ? u : 1e-300));
  s.spare = r * std::sin(2.0 * M_PI * v);
  s.haveSpare = true;
  return r * std::cos(2.0 * M_PI * v);
}

// The noise factor keeps the long-run spread at sd whatever tau is, since a² + (1 - a²) = 1.
void ou_step(SimState& s, double& x, double tau, double sd) {
  double a = std::exp(-kCycleSec / tau);
  x = a * x + sd * std::sqrt(1.0 - a * a) * normal(s);
}

void dip_step(SimState& s, double baseHz) {
  switch (s.dipPhase) {
    case 0:
      // A chance of 0.02 / 1800, or 1 in 90000, per cycle without a dip.
      if (uniform(s) < kCycleSec / kDipEverySec) {
        s.dipPhase = 1;
        s.dipCycle = 0;
        s.fallCycles = cycles_of(uniform(s, 2.0, 8.0));
        s.holdCycles = cycles_of(uniform(s, 3.0, 40.0));
        // Depth is relative to the base at the start: 50.02 Hz with a target of 49.00 gives 1.02.
        s.dipDepthHz = baseHz - uniform(s, 48.8, 49.15);
        s.recoverFactor = std::exp(-kCycleSec / uniform(s, 10.0, 40.0));
      }
      return;
    case 1:
      s.dipHz = s.dipDepthHz * double(++s.dipCycle) / double(s.fallCycles);
      if (s.dipCycle >= s.fallCycles) s.dipPhase = 2, s.dipCycle = 0;
      return;
    case 2:
      if (++s.dipCycle >= s.holdCycles) s.dipPhase = 3;
      return;
    default:
      s.dipHz *= s.recoverFactor;
      if (s.dipHz < 0.001) s.dipPhase = 0, s.dipHz = 0;
  }
}

}  // namespace

void sim_init(SimState& s, uint64_t seed) {
  s = SimState{};
  s.rng = seed;
  // Start somewhere in the drifts' range rather than exactly at 50 Hz.
  s.driftFastHz = kFastSdHz * normal(s);
  s.driftSlowHz = kSlowSdHz * normal(s);
}

Sample sim_next(SimState& s) {
  ou_step(s, s.driftFastHz, kFastTauSec, kFastSdHz);
  ou_step(s, s.driftSlowHz, kSlowTauSec, kSlowSdHz);
  double base = kNominalHz + s.driftFastHz + s.driftSlowHz;
  dip_step(s, base);
  if (s.lossCycles == 0 && uniform(s) < kCycleSec / kLossEverySec) s.lossCycles = cycles_of(uniform(s, 1.0, 60.0));
  // Drifts and dip have already advanced, so they run on during a loss.
  if (s.lossCycles > 0) {
    --s.lossCycles;
    return {false, 0};
  }
  double hz = base - s.dipHz + kNoiseSdHz * normal(s);
  // The period in whole microseconds, rounded down: 50 Hz gives 20000, 49 Hz gives 20408.
  return {true, uint16_t(1000000.0 / hz)};
}

}  // namespace tsr
