/*
 * Runs the recording rules over scripted cycles and compares which cycles were recorded, and with
 * what period. The rules keep their state between calls, so a cycle's outcome depends on those
 * before it: the last recorded period, the last due cycle and whether the voltage was off.
 * Calibration, deviation, noise cut and the two rates come from the parameters.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "common/freq_record.h"
#include "tsr/record/rules.h"

namespace {

using tsr::Sample;

constexpr Sample LOSS{false, 0};
// A cycle with voltage and this period in microseconds.
Sample P(uint16_t us) { return {true, us}; }

// (cycle, recorded period) for a scripted run of the rules.
using Records = std::vector<std::pair<int, uint16_t>>;

// Starts from a fresh state, so the first cycle of a script is recorded whatever the rates. Output
// pairs carry the cycle's index, which shows when a reading was taken as well as its value.
Records run(const ResidentParams& p, const std::vector<Sample>& in) {
  tsr::RuleState s;
  Records out;
  for (size_t i = 0; i < in.size(); ++i) {
    uint16_t v = 0;
    // The period is used just when the rules say the cycle is recorded; it already includes the
    // calibration.
    if (tsr::rules_cycle(s, p, in[i], &v)) out.push_back({int(i), v});
  }
  return out;
}

std::vector<Sample> repeat(Sample s, int n) { return std::vector<Sample>(size_t(n), s); }
// Takes the first list by value, so the caller's list is not changed.
std::vector<Sample> cat(std::vector<Sample> a, const std::vector<Sample>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

//                        dev  upper  lower  out  in  cal  noise
constexpr ResidentParams EVERY{0, 20000, 20325, 1, 1, 0, 0};

struct Case {
  const char* name;
  ResidentParams params;
  std::vector<Sample> in;
  Records expect;
};

TEST(RecordingRules, ScriptedSourcesGiveExactlyTheseRecords) {
  // Deviation 3 compares with the last recorded 20000: 20003 is recorded, 20005 and 20001 are only
  // 2 away from that, and 20000 is 3 away again. A noise cut of 3 beats a deviation of 1, so 20002
  // and 19998 are dropped. On leaving the band, cycle 3 is three cycles after the due cycle 0, so
  // a rate of 2 records it at once, then 5 and 7. Calibration clips to 1..FFFEh because FFFFh
  // means no voltage: 40000 + 30000 becomes FFFEh.
  const Case cases[] = {
      {"every cycle, deviation 0", EVERY, {P(20100), P(20100), P(20101)}, {{0, 20100}, {1, 20100}, {2, 20101}}},
      {"deviation 3 against the last recorded reading",
       {3, 20000, 20325, 1, 1, 0, 0},
       {P(20000), P(20001), P(20002), P(20003), P(20005), P(20001), P(20000)},
       {{0, 20000}, {3, 20003}, {6, 20000}}},
      {"inside the thresholds every 5th cycle",
       {0, 20000, 20325, 2, 5, 0, 0},
       repeat(P(20100), 12),
       {{0, 20100}, {5, 20100}, {10, 20100}}},
      {"leaving the band: the shorter rate counts from the last due cycle",
       {0, 20000, 20325, 2, 5, 0, 0},
       cat(repeat(P(20100), 3), repeat(P(19900), 6)),
       {{0, 20100}, {3, 19900}, {5, 19900}, {7, 19900}}},
      {"both thresholds lie inside",
       {0, 20000, 20325, 1, 3, 0, 0},
       {P(20000), P(20325), P(20325), P(20325), P(20326)},
       {{0, 20000}, {3, 20325}, {4, 20326}}},
      {"thresholds given the other way round",
       {0, 20325, 20000, 1, 3, 0, 0},
       {P(20100), P(20100), P(20100), P(20100)},
       {{0, 20100}, {3, 20100}}},
      {"rates of 0 count as every cycle",
       {0, 20000, 20325, 0, 0, 0, 0},
       {P(20100), P(19000)},
       {{0, 20100}, {1, 19000}}},
      {"calibration is added, positive lowers the frequency",
       {0, 20000, 20325, 1, 1, -50, 0},
       {P(20050), P(20000)},
       {{0, 20000}, {1, 19950}}},
      {"calibration never gives 0 or FFFFh",
       {0, 20000, 20325, 1, 1, 30000, 0},
       {P(40000), P(0xFFF0)},
       {{0, 0xFFFE}, {1, 0xFFFE}}},
      {"nor below 1", {0, 20000, 20325, 1, 1, -30000, 0}, {P(20000)}, {{0, 1}}},
      {"changes below the noise cut are noise",
       {1, 20000, 20325, 1, 1, 0, 3},
       {P(20000), P(20002), P(19998), P(20003), P(20006), P(20004)},
       {{0, 20000}, {3, 20003}, {4, 20006}}},
      {"voltage loss once, the return at once",
       {0, 20000, 20325, 100, 100, 0, 0},
       {P(20000), LOSS, LOSS, LOSS, P(20010), P(20010)},
       {{0, 20000}, {1, PERIOD_NO_VOLTAGE}, {4, 20010}}},
      {"a loss at the very start", EVERY, {LOSS, P(20000)}, {{0, PERIOD_NO_VOLTAGE}, {1, 20000}}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.params, c.in), c.expect) << c.name;
}

TEST(RecordingRules, RestartRecordsTheNextReadingAtOnce) {
  // Both the deviation of 50 and the rates of 100 would hold back a change of 1 us on the next
  // cycle.
  ResidentParams p{50, 20000, 20325, 100, 100, 0, 0};
  tsr::RuleState s;
  uint16_t v;
  ASSERT_TRUE(tsr::rules_cycle(s, p, P(20000), &v));
  EXPECT_FALSE(tsr::rules_cycle(s, p, P(20001), &v));
  // Restarting lifts both limits for the next reading, so the same 20001 that was just refused is
  // now recorded.
  tsr::rules_restart(s);
  ASSERT_TRUE(tsr::rules_cycle(s, p, P(20001), &v));
  EXPECT_EQ(v, 20001);
}

}  // namespace
