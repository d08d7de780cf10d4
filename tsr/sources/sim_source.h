// Simulated mains, deterministic for a profile, a seed and the times of day asked for.
//
// GRID_CE   the Continental European grid: 1-s means within a few hundredths of a hertz,
//           deviations after the full hours (smaller at the quarter hours) that follow the
//           market schedule, a few generation trips a day, grid-time corrections, and a
//           loss of the input voltage about once a week.
// GRID_GB   the British grid: a smaller system with less inertia, so larger and faster
//           swings, deviations at the half-hourly settlement periods, deeper trips.
// STRESS    a grid in trouble, for demonstrating the emergency report: a dip below 49.2 Hz
//           about every half hour, a voltage loss about every six hours.
#pragma once

#include <cstdint>

#include "tsr/measure/sample.h"
#include "tsr/sources/sim_random.h"

namespace tsr {

enum SimProfile : uint8_t { GRID_CE, GRID_GB, STRESS };

// The stress profile: two drifts and dips that fall, hold and recover.
struct StressState {
  double driftFastHz = 0, driftSlowHz = 0;
  int dipPhase = 0;  // 0 none, 1 falling, 2 holding, 3 recovering
  uint32_t dipCycle = 0, fallCycles = 0, holdCycles = 0;
  double dipDepthHz = 0, dipHz = 0, recoverFactor = 0;
  uint32_t lossCycles = 0;
};

// A generation trip: the frequency falls at a rate to its nadir, then primary control
// takes back most of it within seconds and secondary control the rest within minutes.
struct Trip {
  bool active = false;
  double ageSec = 0, fallSec = 0, depthHz = 0;
  double primaryTauSec = 0, secondaryTauSec = 0;
};

struct GridState {
  double slowHz = 0, fastHz = 0;  // load and generation noise, minutes and tens of seconds
  double scheduleHz = 0;          // this second's part of the schedule changes
  double dayFactor = 1;           // how strongly today's schedule changes show
  double correctionHz = 0;        // grid-time correction held for the day
  double gridTimeSec = 0;         // how far grid time (cycles / 50) is ahead of true time
  uint32_t second = 0;            // of the day, the one the values above belong to
  bool started = false;
  Trip trip;
  uint32_t tripStartSec = 0;  // of the day, for one grid's sites
  uint32_t lossCycles = 0;
};

// Sites of one simulated grid: the grid's state is a function of its seed and the time
// of day alone (replayed from midnight when a recorder starts), so recorders started at
// different moments with one seed see one grid; each site sees it delayMs late and adds
// measurement noise of its own. Trips can be placed every tripEverySec seconds of the
// day. A site's voltage losses are its own business and are not simulated here.
struct SimFleet {
  bool on = false;
  uint64_t gridSeed = 0;
  uint32_t delayMs = 0;
  uint32_t tripEverySec = 0;  // 0: only the grid's own trips
  uint64_t localSeed = 0;     // the site's measurement noise
};
constexpr uint32_t SIM_DELAY_MAX_MS = 10000;
// A placed trip: deep and fast, so every site sees it at once.
constexpr double PLACED_TRIP_HZ = 0.2;
constexpr double PLACED_TRIP_FALL_SEC = 0.1;

struct SimState {
  SimProfile profile = GRID_CE;
  SimRandom rng;
  StressState stress;
  GridState grid;
  SimFleet fleet;
};

void sim_init(SimState& s, SimProfile profile, uint64_t seed);
// Makes the grid profiles a site of one grid (see SimFleet).
void sim_join_grid(SimState& s, uint32_t delayMs, uint32_t tripEverySec, uint64_t localSeed);
// The measurement of the 20 ms cycle that starts msOfDay after local midnight.
Sample sim_next(SimState& s, uint32_t msOfDay);

void stress_init(SimState& s);
Sample stress_next(SimState& s);
void grid_init(SimState& s);
Sample grid_next(SimState& s, uint32_t msOfDay);
// The schedule part of the grid profiles' frequency deviation at a time of day (Hz),
// before today's factor: what the market's hourly steps do to the frequency.
double grid_schedule_hz(SimProfile profile, double secOfDay);

}  // namespace tsr
