// The stress profile: a slow drift around 50 Hz, measurement noise, now and then a dip
// below 49.2 Hz (about every half hour on average) and, rarely (about every six hours),
// a loss of the input voltage for up to a minute.
#include <cmath>

#include "tsr/sim_source.h"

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

uint32_t cycles_of(double sec) { return uint32_t(sec / kCycleSec); }

void ou_step(SimRandom& r, double& x, double tau, double sd) {
  double a = std::exp(-kCycleSec / tau);
  x = a * x + sd * std::sqrt(1.0 - a * a) * sim_normal(r);
}

void dip_step(SimRandom& r, StressState& s, double baseHz) {
  switch (s.dipPhase) {
    case 0:
      if (sim_uniform(r) < kCycleSec / kDipEverySec) {
        s.dipPhase = 1;
        s.dipCycle = 0;
        s.fallCycles = cycles_of(sim_uniform(r, 2.0, 8.0));
        s.holdCycles = cycles_of(sim_uniform(r, 3.0, 40.0));
        s.dipDepthHz = baseHz - sim_uniform(r, 48.8, 49.15);
        s.recoverFactor = std::exp(-kCycleSec / sim_uniform(r, 10.0, 40.0));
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

void stress_init(SimState& s) {
  // Start somewhere in the drifts' range rather than exactly at 50 Hz.
  s.stress.driftFastHz = kFastSdHz * sim_normal(s.rng);
  s.stress.driftSlowHz = kSlowSdHz * sim_normal(s.rng);
}

Sample stress_next(SimState& st) {
  SimRandom& r = st.rng;
  StressState& s = st.stress;
  ou_step(r, s.driftFastHz, kFastTauSec, kFastSdHz);
  ou_step(r, s.driftSlowHz, kSlowTauSec, kSlowSdHz);
  double base = kNominalHz + s.driftFastHz + s.driftSlowHz;
  dip_step(r, s, base);
  if (s.lossCycles == 0 && sim_uniform(r) < kCycleSec / kLossEverySec)
    s.lossCycles = cycles_of(sim_uniform(r, 1.0, 60.0));
  if (s.lossCycles > 0) {
    --s.lossCycles;
    return {false, 0};
  }
  double hz = base - s.dipHz + kNoiseSdHz * sim_normal(r);
  return {true, uint16_t(1000000.0 / hz)};
}

}  // namespace tsr
