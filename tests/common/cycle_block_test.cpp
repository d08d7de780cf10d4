// Blocks of dense readings laid out as cycles, against a record-by-record model of the
// time line's rule for a cycle that follows the last one directly.
#include "common/cycle_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/freq_record.h"
#include "common/time/ticks.h"

namespace {

constexpr int64_t DAY = 20000 * CLOCK_DAY_US;
constexpr int64_t STEP_US = 100000;

struct Model {
  int taken = 0;
  std::vector<int64_t> ends;
  std::vector<uint32_t> sums;
  std::vector<int> before;  // at every cut up to the last end
  int inBand = 0;
};

// The band the blocks count periods in: the drifting runs reach out of it both ways.
constexpr uint16_t BAND_LOW = 19950, BAND_HIGH = 20050;

// One reading after another, each checked on its own.
Model model(const std::vector<FreqRecord>& recs, int64_t endUs, uint16_t heldUs, int64_t cutUs) {
  Model m;
  const uint32_t t0 = recs[0].ticks;
  if (t0 + 7 > LAST_TICK_OF_DAY) return m;
  const int64_t base = DAY + tick_start_us(t0);
  if (endUs < base - (int64_t(1) << 30) || endUs > base + (int64_t(1) << 30)) return m;
  int64_t last = endUs;
  int held = heldUs;
  uint32_t sum = 0;
  for (const FreqRecord& r : recs) {
    if (r.periodUs == 0 || r.periodUs == PERIOD_NO_VOLTAGE) break;
    if (r.ticks < t0 || r.ticks > t0 + 6) break;
    const int64_t lo = DAY + tick_start_us(r.ticks), hi = DAY + tick_end_us(r.ticks);
    int64_t end = last + r.periodUs;
    if (end < lo - held / 2) break;
    if (end < lo) end = lo;
    if (end >= hi) end = hi - 1;
    if (end <= last) break;
    last = end;
    held = r.periodUs;
    sum += r.periodUs;
    m.ends.push_back(end);
    m.sums.push_back(sum);
    m.inBand += r.periodUs >= BAND_LOW && r.periodUs <= BAND_HIGH;
  }
  m.taken = int(m.ends.size());
  for (int64_t at = cutUs; m.taken && at <= m.ends.back(); at += STEP_US)
    m.before.push_back(int(std::count_if(m.ends.begin(), m.ends.end(), [&](int64_t e) { return e < at; })));
  return m;
}

std::vector<uint8_t> bytes_of(const std::vector<FreqRecord>& recs) {
  std::vector<uint8_t> b;
  for (const FreqRecord& r : recs)
    for (int k = 0; k < 6; ++k)
      b.push_back(uint8_t((k < 4 ? r.ticks >> (8 * k) : uint32_t(r.periodUs) >> (8 * (k - 4)))));
  return b;
}

void expect_model(const std::vector<FreqRecord>& recs, int64_t endUs, uint16_t heldUs, const std::string& what) {
  const int64_t cut = (endUs / STEP_US + 1) * STEP_US;
  const Model m = model(recs, endUs, heldUs, cut);
  const std::vector<uint8_t> b = bytes_of(recs);
  // Every version the host runs, and the one it picks.
  std::vector<CycleBlockKernel> kernels{cycle_block};
  for (int k = 0; cycle_block_kernel(k); ++k) kernels.push_back(cycle_block_kernel(k));
  for (size_t kind = 0; kind < kernels.size(); ++kind) {
    CycleBlock got;
    kernels[kind](b.data(), DAY, endUs, heldUs, CycleCounts{cut, STEP_US, BAND_LOW, BAND_HIGH - BAND_LOW}, &got);
    SCOPED_TRACE(what + " (version " + std::to_string(kind) + " of " + std::to_string(kernels.size()) + ")");
    ASSERT_EQ(got.taken, m.taken);
    for (int k = 0; k < m.taken; ++k) {
      EXPECT_EQ(got.baseUs + got.endUs[k], m.ends[size_t(k)]) << k;
      EXPECT_EQ(got.periodSumUs[k], m.sums[size_t(k)]) << k;
      EXPECT_EQ(got.periodUs[k], recs[size_t(k)].periodUs) << k;
    }
    if (m.taken) {
      EXPECT_EQ(got.baseUs + got.lastEndUs, m.ends.back());
      EXPECT_EQ(got.lastPeriodUs, recs[size_t(m.taken - 1)].periodUs);
    }
    EXPECT_EQ(got.inBand, m.inBand);
    ASSERT_EQ(got.cuts, int(m.before.size()));
    for (int k = 0; k < got.cuts; ++k) EXPECT_EQ(got.before[k], m.before[size_t(k)]) << k;
  }
}

// Sixteen readings every 20 ms from a moment of the day, their ticks as the clock gives them.
std::vector<FreqRecord> dense(int64_t fromUs, uint16_t period = 20000) {
  std::vector<FreqRecord> r;
  for (int i = 0; i < CYCLE_BLOCK_RECORDS; ++i) {
    const int64_t at = fromUs + int64_t(i) * 20000;
    r.push_back({uint32_t(uint64_t(at) * TIMER_HZ_NUM / (uint64_t(TIMER_HZ_DEN) * 1000000)), period});
  }
  return r;
}

TEST(CycleBlock, MatchesTheModelInTheCasesThatStopOrMoveIt) {
  const int64_t at = 3600 * 1000000LL + 12345;  // a reading's true end, from midnight
  struct Case {
    const char* what;
    std::vector<FreqRecord> recs;
    int64_t endUs;
  };
  std::vector<Case> cases;
  cases.push_back({"on time", dense(at), DAY + at - 20000});
  cases.push_back({"late: ends moved back into their ticks", dense(at, 20900), DAY + at - 20000});
  cases.push_back({"early: moved on to their ticks", dense(at, 19100), DAY + at - 20000});
  cases.push_back({"so early that cycles were left out", dense(at), DAY + at - 80000});
  cases.push_back({"last end far before", dense(at), DAY + at - (int64_t(1) << 31)});
  cases.push_back({"last end after the block", dense(at), DAY + at + 900000});
  for (int k = 0; k < CYCLE_BLOCK_RECORDS; ++k) {
    for (uint16_t special : {uint16_t(0), PERIOD_NO_VOLTAGE}) {
      std::vector<FreqRecord> r = dense(at);
      r[size_t(k)].periodUs = special;
      cases.push_back({"a period without a value", r, DAY + at - 20000});
    }
    std::vector<FreqRecord> back = dense(at);
    back[size_t(k)].ticks = back[0].ticks - 1;
    cases.push_back({"ticks that went back", back, DAY + at - 20000});
    std::vector<FreqRecord> swapped = dense(at);
    if (k > 0) {  // the records are packed: no references to their fields
      const uint32_t ticks = swapped[size_t(k)].ticks;
      swapped[size_t(k)].ticks = swapped[size_t(k - 1)].ticks;
      swapped[size_t(k - 1)].ticks = ticks;
    }
    cases.push_back({"ticks out of order", swapped, DAY + at - 20000});
    std::vector<FreqRecord> far = dense(at);
    far[size_t(k)].ticks += k % 2 ? 65536 : 7;
    cases.push_back({"ticks beyond the block", far, DAY + at - 20000});
  }
  // Two readings in a tick whose first ends late: the second cannot end in it after it.
  std::vector<FreqRecord> stuck = dense(at, 20000);
  for (size_t k = 0; k < stuck.size(); ++k) stuck[k].ticks = stuck[0].ticks + uint32_t(k / 4);
  cases.push_back({"four in a tick", stuck, DAY + at - 20000});
  // Around the end of the low 16 bits of the ticks and at midnight.
  cases.push_back({"ticks crossing 10000h", dense(int64_t(65530) * 54925), DAY + 65530LL * 54925 - 20000});
  const int64_t lastTicks = tick_start_us(LAST_TICK_OF_DAY - 9);
  cases.push_back({"near midnight", dense(lastTicks), DAY + lastTicks - 20000});
  cases.push_back(
      {"at midnight", dense(tick_start_us(LAST_TICK_OF_DAY - 3)), DAY + tick_start_us(LAST_TICK_OF_DAY - 3) - 20000});
  for (const Case& c : cases) expect_model(c.recs, c.endUs, 20000, c.what);
}

// A run of readings whose periods drift from the clock and wobble, with now and then a gap
// and a long period.
std::vector<FreqRecord> drifting(std::mt19937* rng, int drift, int64_t* trueEnd, int blocks, bool rare) {
  std::vector<FreqRecord> recs;
  for (int i = 0; i < blocks * CYCLE_BLOCK_RECORDS; ++i) {
    const uint16_t p = uint16_t(20000 + drift + int((*rng)() % 301) - 150);
    *trueEnd += 20000 + (rare && (*rng)() % 500 == 0 ? 60000 : 0);
    recs.push_back({uint32_t(uint64_t(*trueEnd) * TIMER_HZ_NUM / (uint64_t(TIMER_HZ_DEN) * 1000000)),
                    rare && (*rng)() % 700 == 0 ? uint16_t(60000) : p});
  }
  return recs;
}

TEST(CycleBlock, MatchesTheModelOnDriftingDenseReadings) {
  std::mt19937 rng(7);
  for (int drift : {-40, -5, 0, 6, 35}) {
    // Block after block from the model's own ends; where it stopped, the next starts afresh.
    int64_t trueEnd = 1000000, modelEnd = DAY + trueEnd - 20000;
    uint16_t held = 20000;
    for (int block = 0; block < 3000; ++block) {
      const std::vector<FreqRecord> recs = drifting(&rng, drift, &trueEnd, 1, true);
      expect_model(recs, modelEnd, held, "drift " + std::to_string(drift));
      if (HasFailure()) return;
      const Model m = model(recs, modelEnd, held, (modelEnd / STEP_US + 1) * STEP_US);
      modelEnd = m.taken ? m.ends.back() : DAY + trueEnd;
      held = m.taken ? recs[size_t(m.taken - 1)].periodUs : 20000;
    }
    // Many blocks in one call go on from each other as the model does, up to the first
    // that stops.
    constexpr int BLOCKS = 200;
    int64_t start = trueEnd;
    const std::vector<FreqRecord> run = drifting(&rng, drift, &trueEnd, BLOCKS, false);
    const std::vector<uint8_t> bytes = bytes_of(run);
    int64_t end = DAY + start, cut = (end / STEP_US + 1) * STEP_US;
    uint16_t last = 20000;
    std::vector<CycleBlock> got(BLOCKS);
    const int filled = cycle_blocks(bytes.data(), BLOCKS, DAY, end, last,
                                    CycleCounts{cut, STEP_US, BAND_LOW, BAND_HIGH - BAND_LOW}, got.data());
    int k = 0;
    for (; k < BLOCKS; ++k) {
      const std::vector<FreqRecord> recs(run.begin() + k * CYCLE_BLOCK_RECORDS,
                                         run.begin() + (k + 1) * CYCLE_BLOCK_RECORDS);
      const Model m = model(recs, end, last, cut);
      ASSERT_LT(k, filled);
      ASSERT_EQ(got[size_t(k)].taken, m.taken) << k;
      for (int j = 0; j < m.taken; ++j) EXPECT_EQ(got[size_t(k)].baseUs + got[size_t(k)].endUs[j], m.ends[size_t(j)]);
      ASSERT_EQ(got[size_t(k)].cuts, int(m.before.size()));
      if (m.taken < CYCLE_BLOCK_RECORDS) break;
      end = m.ends.back();
      last = recs.back().periodUs;
      cut += STEP_US * int64_t(m.before.size());
    }
    EXPECT_EQ(filled, std::min(k + 1, BLOCKS));
    EXPECT_GT(filled, 10) << "drift " << drift;
  }
}

}  // namespace
