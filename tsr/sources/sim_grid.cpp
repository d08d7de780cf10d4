// The grid profiles: the frequency as the sum of load noise on two time scales, the
// deviations that follow the market's schedule changes, the day's grid-time correction,
// generation trips and measurement noise; now and then the input voltage is lost.
#include <cmath>

#include "tsr/sources/sim_source.h"

namespace tsr {
namespace {

constexpr double CYCLE_SEC = 0.02;
constexpr double NOMINAL_HZ = 50.0;
constexpr double SEC_PER_DAY = 86400.0;
constexpr double SEC_PER_WEEK = 7 * SEC_PER_DAY;
constexpr double TRIP_OVER_HZ = 0.0005;           // a trip ends once less than this is left
constexpr double SCHEDULE_REACH_SEC = 20 * 60.0;  // older schedule changes have settled

struct GridModel {
  double slowTauSec, slowSdHz, fastTauSec, fastSdHz;
  double noiseSdHz;  // of one cycle's measurement
  // Schedule changes every stepSec, with subSteps smaller ones (subShare of the
  // amplitude) in between; the amplitude by hour of day, signed: positive when
  // generation steps up ahead of the load (morning), negative when it steps down.
  double stepSec;
  int subSteps;
  double subShare;
  double riseSec;  // the deviation peaks this long after the change, then settles
  double hourHz[24];
  double dayFactorLo, dayFactorHi;
  double tripsPerDay, tripDepthLoHz, tripDepthHiHz, rocofLoHzS, rocofHiHzS;
  double tripDepthPower;  // of a uniform draw: the larger, the rarer the deep trips
  double primaryShare, primaryTauLoSec, primaryTauHiSec, secondaryTauLoSec, secondaryTauHiSec;
  double correctionHz;  // a grid-time correction day's offset of the set point; 0 none
  // Frequency response holds the continuous swings: beyond the knee each further part of
  // the imbalance moves the frequency less, up to the limit. Trips come on top.
  double responseKneeHz, responseLimitHz;
  double lossesPerWeek, lossLoSec, lossHiSec;
};

// A correction day follows a day that ended with grid time further off than this; its
// set point leads grid time back.
constexpr double GRID_TIME_LIMIT_SEC = 20;

// Continental Europe: ±20 mHz primary-control dead band, the normal band 49.8-50.2 Hz
// hardly ever left; the largest schedule deviations in the morning and evening ramps.
constexpr GridModel CONTINENTAL = {
    600,
    0.014,
    40,
    0.009,
    0.0015,
    3600,
    4,
    0.3,
    75,
    {-0.030, -0.015, -0.010, -0.010, 0.010, 0.040, 0.080, 0.070,  0.040,  0.020,  0.015,  0.010,
     -0.015, -0.010, 0.010,  0.010,  0.020, 0.030, 0.020, -0.030, -0.050, -0.070, -0.085, -0.060},
    0.75,
    1.15,
    3,
    0.020,
    0.150,
    0.03,
    0.10,
    2,
    0.5,
    5,
    15,
    60,
    300,
    0.010,
    0.15,
    0.20,
    1,
    1,
    180,
};

// Great Britain: less inertia and a smaller system, so wider and faster swings,
// deviations at each half-hourly settlement period and deeper trips.
constexpr GridModel BRITAIN = {
    300,
    0.045,
    20,
    0.038,
    0.0015,
    1800,
    1,
    1,
    45,
    {-0.040, -0.020, -0.015, -0.015, 0.015, 0.050, 0.090, 0.080,  0.050,  0.025,  0.020,  0.015,
     -0.020, -0.015, 0.015,  0.015,  0.030, 0.050, 0.030, -0.040, -0.070, -0.090, -0.100, -0.070},
    0.75,
    1.25,
    1.5,
    0.100,
    0.400,
    0.05,
    0.25,
    4,
    0.5,
    4,
    10,
    40,
    200,
    0.010,
    0.10,
    0.18,
    1,
    1,
    180,
};

const GridModel& model_of(SimProfile p) { return p == GRID_GB ? BRITAIN : CONTINENTAL; }

// One second of an Ornstein-Uhlenbeck process: drawn once a second, which is finer than
// anything its time constant lets through and keeps a simulated day quick.
void ou_second(SimRandom& r, double& x, double tau, double sd) {
  double a = std::exp(-1.0 / tau);
  x = a * x + sd * std::sqrt(1.0 - a * a) * sim_normal(r);
}

void new_day(SimRandom& r, GridState& g, const GridModel& m) {
  g.dayFactor = sim_uniform(r, m.dayFactorLo, m.dayFactorHi);
  g.correctionHz = g.gridTimeSec > GRID_TIME_LIMIT_SEC    ? -m.correctionHz
                   : g.gridTimeSec < -GRID_TIME_LIMIT_SEC ? m.correctionHz
                                                          : 0;
}

// The continuous swings as frequency response leaves them.
double held_by_response(double devHz, const GridModel& m) {
  const double a = std::fabs(devHz), room = m.responseLimitHz - m.responseKneeHz;
  if (a <= m.responseKneeHz) return devHz;
  return std::copysign(m.responseKneeHz + room * std::tanh((a - m.responseKneeHz) / room), devHz);
}

// The cycle's frequency: the set point, the swings, a trip and the measurement's noise;
// grid time runs on by the cycle.
double cycle_hz(GridState& g, const GridModel& m, double tripHz, double noiseHz) {
  const double hz =
      NOMINAL_HZ + g.correctionHz + held_by_response(g.slowHz + g.fastHz + g.scheduleHz, m) + tripHz + noiseHz;
  g.gridTimeSec += 1.0 / NOMINAL_HZ - 1.0 / hz;
  return hz;
}

void trip_start(SimRandom& r, Trip& t, const GridModel& m) {
  double u = sim_uniform(r);
  t.active = true;
  t.ageSec = 0;
  // Small trips are the common ones.
  t.depthHz = m.tripDepthLoHz + (m.tripDepthHiHz - m.tripDepthLoHz) * std::pow(u, m.tripDepthPower);
  t.fallSec = t.depthHz / sim_uniform(r, m.rocofLoHzS, m.rocofHiHzS);
  t.primaryTauSec = sim_uniform(r, m.primaryTauLoSec, m.primaryTauHiSec);
  t.secondaryTauSec = sim_uniform(r, m.secondaryTauLoSec, m.secondaryTauHiSec);
}

// What is left of a trip ageSec after it began (Hz, positive).
double trip_left(const Trip& t, const GridModel& m, double ageSec) {
  if (ageSec < t.fallSec) return t.depthHz * ageSec / t.fallSec;
  double x = ageSec - t.fallSec;
  return t.depthHz *
         (m.primaryShare * std::exp(-x / t.primaryTauSec) + (1 - m.primaryShare) * std::exp(-x / t.secondaryTauSec));
}

// The trip's part of the frequency (negative), one cycle further on.
double trip_step(Trip& t, const GridModel& m) {
  if (!t.active) return 0;
  t.ageSec += CYCLE_SEC;
  double left = trip_left(t, m, t.ageSec);
  if (t.ageSec >= t.fallSec && left < TRIP_OVER_HZ) t.active = false;
  return -left;
}

void placed_trip(Trip& t, const GridModel& m) {
  t.active = true;
  t.ageSec = 0;
  t.depthHz = PLACED_TRIP_HZ;
  t.fallSec = PLACED_TRIP_FALL_SEC;
  t.primaryTauSec = m.primaryTauLoSec;
  t.secondaryTauSec = m.secondaryTauLoSec;
}

}  // namespace

double grid_schedule_hz(SimProfile profile, double secOfDay) {
  const GridModel& m = model_of(profile);
  double subSec = m.stepSec / m.subSteps;
  double hz = 0;
  for (double at = std::floor(secOfDay / subSec) * subSec; at > secOfDay - SCHEDULE_REACH_SEC; at -= subSec) {
    double x = (secOfDay - at) / m.riseSec;
    double inDay = at < 0 ? at + SEC_PER_DAY : at;
    double amp = m.hourHz[int(inDay / 3600) % 24];
    if (std::fmod(inDay, m.stepSec) != 0) amp *= m.subShare;
    hz += amp * x * std::exp(1 - x);
  }
  return hz;
}

void grid_init(SimState& s) {
  const GridModel& m = model_of(s.profile);
  s.grid.slowHz = m.slowSdHz * sim_normal(s.rng);
  s.grid.fastHz = m.fastSdHz * sim_normal(s.rng);
}

namespace {

// What changes once a second: the load noise, the schedule's part, whether a trip or a
// voltage loss begins.
void grid_second(SimRandom& r, GridState& g, const GridModel& m, SimProfile profile, uint32_t sec) {
  if (!g.started || sec < g.second) new_day(r, g, m);
  g.started = true;
  g.second = sec;
  ou_second(r, g.slowHz, m.slowTauSec, m.slowSdHz);
  ou_second(r, g.fastHz, m.fastTauSec, m.fastSdHz);
  g.scheduleHz = g.dayFactor * grid_schedule_hz(profile, sec);
  if (!g.trip.active && sim_uniform(r) < m.tripsPerDay / SEC_PER_DAY) {
    trip_start(r, g.trip, m);
    g.tripStartSec = sec;
  }
  if (g.lossCycles == 0 && sim_uniform(r) < m.lossesPerWeek / SEC_PER_WEEK)
    g.lossCycles = uint32_t(sim_uniform(r, m.lossLoSec, m.lossHiSec) / CYCLE_SEC);
}

// One grid's second: as above, but a trip lasts by the clock rather than by the cycles a
// recorder happened to measure, trips can be placed, and no voltage is lost.
void fleet_second(SimState& s, const GridModel& m, uint32_t sec) {
  GridState& g = s.grid;
  if (g.trip.active && sec >= g.tripStartSec + g.trip.fallSec &&
      trip_left(g.trip, m, sec - g.tripStartSec) < TRIP_OVER_HZ)
    g.trip.active = false;
  grid_second(s.rng, g, m, s.profile, sec);
  g.lossCycles = 0;
  if (s.fleet.tripEverySec > 0 && sec % s.fleet.tripEverySec == 0 && sec > 0) {
    placed_trip(g.trip, m);
    g.tripStartSec = sec;
  }
}

// The grid at second sec of the day, from midnight on when it is not the next second:
// the same state whenever a site started.
void fleet_seek(SimState& s, const GridModel& m, uint32_t sec) {
  GridState& g = s.grid;
  if (!g.started || sec < g.second) {
    s.rng = SimRandom{};
    s.rng.state = s.fleet.gridSeed;
    g = GridState{};
    grid_init(s);
    fleet_second(s, m, 0);
  }
  while (g.second < sec) fleet_second(s, m, g.second + 1);
}

Sample fleet_next(SimState& s, uint32_t msOfDay) {
  const GridModel& m = model_of(s.profile);
  GridState& g = s.grid;
  constexpr uint32_t MS_PER_DAY_U = 86400000;
  uint32_t t = (msOfDay + MS_PER_DAY_U - s.fleet.delayMs % MS_PER_DAY_U) % MS_PER_DAY_U;
  fleet_seek(s, m, t / 1000);
  double tripHz = g.trip.active ? -trip_left(g.trip, m, t / 1000.0 - g.tripStartSec) : 0;
  // The site's noise is drawn for the moment, so it too does not depend on when the site started.
  SimRandom noise;
  noise.state = s.fleet.localSeed ^ (uint64_t(msOfDay) * 0x9E3779B97F4A7C15ull);
  double hz = cycle_hz(g, m, tripHz, m.noiseSdHz * sim_normal(noise));
  return {true, uint16_t(std::lround(1000000.0 / hz))};
}

}  // namespace

Sample grid_next(SimState& s, uint32_t msOfDay) {
  if (s.fleet.on) return fleet_next(s, msOfDay);
  const GridModel& m = model_of(s.profile);
  GridState& g = s.grid;
  uint32_t sec = msOfDay / 1000;
  if (!g.started || sec != g.second) grid_second(s.rng, g, m, s.profile, sec);
  double tripHz = trip_step(g.trip, m);
  if (g.lossCycles > 0) {
    --g.lossCycles;
    return {false, 0};
  }
  double hz = cycle_hz(g, m, tripHz, m.noiseSdHz * sim_normal(s.rng));
  return {true, uint16_t(std::lround(1000000.0 / hz))};
}

}  // namespace tsr
