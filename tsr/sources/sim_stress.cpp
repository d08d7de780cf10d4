// The stress profile: a slow drift around 50 Hz, measurement noise, now and then a dip
// below 49.2 Hz (about every half hour on average) and, rarely (about every six hours),
// a loss of the input voltage for up to a minute.
#include <cmath>

#include "tsr/sources/sim_source.h"

namespace tsr {
namespace {

constexpr double CYCLE_SEC = 0.02;
constexpr double NOMINAL_HZ = 50.0;
// Two drifts (Ornstein-Uhlenbeck): minutes and an hour, a few hundredths of a hertz.
constexpr double FAST_TAU_SEC = 300.0, FAST_SD_HZ = 0.03;
constexpr double SLOW_TAU_SEC = 3600.0, SLOW_SD_HZ = 0.05;
constexpr double NOISE_SD_HZ = 0.002;
constexpr double DIP_EVERY_SEC = 1800.0;
constexpr double LOSS_EVERY_SEC = 6.0 * 3600.0;

uint32_t cycles_of(double sec) { return uint32_t(sec / CYCLE_SEC); }

void ou_step(SimRandom& r, double& x, double tau, double sd) {
  double a = std::exp(-CYCLE_SEC / tau);
  x = a * x + sd * std::sqrt(1.0 - a * a) * sim_normal(r);
}

void dip_step(SimRandom& r, StressState& s, double baseHz) {
  switch (s.dipPhase) {
    case 0:
      if (sim_uniform(r) < CYCLE_SEC / DIP_EVERY_SEC) {
        s.dipPhase = 1;
        s.dipCycle = 0;
        s.fallCycles = cycles_of(sim_uniform(r, 2.0, 8.0));
        s.holdCycles = cycles_of(sim_uniform(r, 3.0, 40.0));
        s.dipDepthHz = baseHz - sim_uniform(r, 48.8, 49.15);
        s.recoverFactor = std::exp(-CYCLE_SEC / sim_uniform(r, 10.0, 40.0));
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
  s.stress.driftFastHz = FAST_SD_HZ * sim_normal(s.rng);
  s.stress.driftSlowHz = SLOW_SD_HZ * sim_normal(s.rng);
}

Sample stress_next(SimState& st) {
  SimRandom& r = st.rng;
  StressState& s = st.stress;
  ou_step(r, s.driftFastHz, FAST_TAU_SEC, FAST_SD_HZ);
  ou_step(r, s.driftSlowHz, SLOW_TAU_SEC, SLOW_SD_HZ);
  double base = NOMINAL_HZ + s.driftFastHz + s.driftSlowHz;
  dip_step(r, s, base);
  if (s.lossCycles == 0 && sim_uniform(r) < CYCLE_SEC / LOSS_EVERY_SEC)
    s.lossCycles = cycles_of(sim_uniform(r, 1.0, 60.0));
  if (s.lossCycles > 0) {
    --s.lossCycles;
    return {false, 0};
  }
  double hz = base - s.dipHz + NOISE_SD_HZ * sim_normal(r);
  return {true, uint16_t(1000000.0 / hz)};
}

}  // namespace tsr
