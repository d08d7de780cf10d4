// What a measuring source (sound card, recording, serial sensor) hands the recorder:
// cycles with their moments, and how its input is doing.
#pragma once

#include <cmath>
#include <cstdint>
#include <variant>

#include "common/time/standard_time.h"
#include "tsr/measure/host_time.h"
#include "tsr/measure/sample.h"

namespace tsr {

// A measured period (µs) as the recorder's sample: rounded to the nearest µs, within
// the range a reading can hold (FFFFh means no voltage).
inline Sample sample_of_period(bool voltage, double periodUs) {
  if (!voltage) return {false, 0};
  long us = std::lround(periodUs);
  return {true, uint16_t(us < 1 ? 1 : us > 0xFFFE ? 0xFFFE : us)};
}

// Rounding each period on its own biases the means of many; carrying what a reading
// rounded away into the next keeps the periods of a second summing to its length.
struct PeriodRounding {
  double carry = 0;  // µs
};
inline Sample sample_of_period(PeriodRounding& r, bool voltage, double periodUs) {
  if (!voltage) {
    r.carry = 0;
    return {false, 0};
  }
  Sample s = sample_of_period(true, periodUs + r.carry);
  r.carry = periodUs + r.carry - double(s.periodUs);
  if (std::fabs(r.carry) > 1) r.carry = 0;  // clipped at the ends of the range
  return s;
}

struct SourceCycle {
  Sample sample;
  // When the cycle ended: a live source's on the host's clock, never after the source
  // was asked; a recording's its own moment, in local standard time.
  std::variant<HostTime, StandardMs> end;
};

// The input's health, for status lines and metrics; plain numbers the run loop reads.
struct SourceStats {
  bool inputOpen = false;      // device open (a recording: file open)
  bool measuresLevel = false;  // levelFs is measured (sound); a serial sensor gives none
  double levelFs = 0;          // fundamental's amplitude, fraction of full scale (sound only)
  bool clockMeasured = false;  // clockPpm is a measurement of the capture clock
  double clockPpm = 0;         // capture clock against the system clock (+: runs fast)
  uint64_t overruns = 0;       // capture overruns recovered
  uint64_t losses = 0;         // times the device went away
  uint64_t reopens = 0;        // times the device came back
  uint64_t garbageLines = 0;   // serial lines that were no reading
  uint64_t cycles = 0;         // cycles handed on
};

}  // namespace tsr
