/*
 * Decides cycle by cycle whether a period is recorded, keeping everything it remembers between
 * cycles in the caller's RuleState. A default RuleState means a fresh start, which both a voltage
 * loss and rules_restart rely on.
 */
#include "tsr/record/rules.h"

#include "common/freq_record.h"

namespace tsr {
namespace {

uint16_t distance(uint16_t a, uint16_t b) { return a > b ? uint16_t(a - b) : uint16_t(b - a); }

}  // namespace

uint16_t calibrated_period(uint16_t periodUs, int16_t calibrationUs) {
  int v = int(periodUs) + calibrationUs;
  if (v < 1) return 1;
  if (v > 0xFFFE) return 0xFFFE;  // FFFFh means no voltage
  return uint16_t(v);
}

bool rules_cycle(RuleState& s, const ResidentParams& p, const Sample& in, uint16_t* recordUs) {
  if (!in.voltage) {
    bool first = !s.inLoss;
    // Forgetting the filtered and last recorded periods makes the first cycle after the loss pass
    // unfiltered and go in at once.
    s = RuleState{};
    s.inLoss = true;
    if (first) *recordUs = PERIOD_NO_VOLTAGE;
    return first;
  }
  s.inLoss = false;
  uint16_t cal = calibrated_period(in.periodUs, p.calibrationUs);
  // Measured against the filtered period, not the previous cycle, so slow drift adds up: with a
  // cut of 5 and 20000 held, 20004 changes nothing and 20005 is taken.
  if (!s.haveFiltered || distance(cal, s.filteredUs) >= p.noiseCutUs) {
    s.filteredUs = cal;
    s.haveFiltered = true;
  }
  if (!s.haveLast) {
    s.haveLast = true;
    s.lastRecordedUs = s.filteredUs;
    s.cyclesSinceDue = 0;
    *recordUs = s.filteredUs;
    return true;
  }
  uint16_t lo = p.upperThrPeriod < p.lowerThrPeriod ? p.upperThrPeriod : p.lowerThrPeriod;
  uint16_t hi = p.upperThrPeriod < p.lowerThrPeriod ? p.lowerThrPeriod : p.upperThrPeriod;
  bool inside = s.filteredUs >= lo && s.filteredUs <= hi;
  uint32_t rate = inside ? p.rateInCycles : p.rateOutCycles;
  if (rate == 0) rate = 1;
  if (++s.cyclesSinceDue < rate) return false;
  // Cleared before the deviation test, so a due reading that test rejects still waits a full
  // interval for its next chance.
  s.cyclesSinceDue = 0;
  if (distance(s.filteredUs, s.lastRecordedUs) < p.deviationUs) return false;
  s.lastRecordedUs = s.filteredUs;
  *recordUs = s.filteredUs;
  return true;
}

void rules_restart(RuleState& s) { s = RuleState{}; }

}  // namespace tsr
