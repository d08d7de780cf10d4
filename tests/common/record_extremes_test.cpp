// Extremes of record runs against a plain record-by-record model of the same runs.
#include "common/record_extremes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "common/freq_record.h"

namespace {

// The lower and upper 16 bits of the ticks are tracked as separate numbers, as in the result under
// test. Minimums start at the highest value and maximums at the lowest, so the first record
// replaces both.
struct Model {
  uint16_t fastest = 0, slowest = 0;
  uint16_t lowMin = 0xFFFF, lowMax = 0, highMin = 0xFFFF, highMax = 0;
  double sum = 0;
};

// Periods 0 and PERIOD_NO_VOLTAGE both mean that there is no frequency, though they lie at
// opposite ends of the number range. A plain comparison of periods would therefore rank 0 as the
// fastest.
bool has_value(uint16_t p) { return p != 0 && p != PERIOD_NO_VOLTAGE; }

// Frequency order: a real period beats every period without a value; among real ones
// the shorter is faster; the first of equals is kept.
bool faster(uint16_t a, uint16_t b) { return has_value(a) && (!has_value(b) || a < b); }

// The sum in the order the header gives: eight partial sums over whole groups of 16, added
// pairwise, then the rest one by one.
float ordered_sum(const std::vector<uint8_t>& bytes, uint32_t from, uint32_t n) {
  auto hz = [&](uint32_t i) { return record_frequency(uint16_t(bytes[6 * i + 4] | bytes[6 * i + 5] << 8)); };
  // Float addition rounds at each step, so another grouping can change the last bits. The eight
  // partial sums have to be kept apart until the end.
  float s[8] = {};
  // For n = 47 this is 32: two groups go into the partial sums and the last 15 records are added
  // singly.
  uint32_t whole = n / 16 * 16;
  // The partial sum is picked by the position within the run, not within the buffer, so the same
  // records give the same bits wherever they start.
  for (uint32_t i = 0; i < whole; ++i) s[i % 8] += hz(from + i);
  float sum = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
  for (uint32_t i = whole; i < n; ++i) sum += hz(from + i);
  return sum;
}

Model model(const std::vector<uint8_t>& bytes, uint32_t from, uint32_t n, const float* value) {
  Model m;
  for (uint32_t i = from; i < from + n; ++i) {
    const uint8_t* r = &bytes[6 * size_t(i)];
    uint16_t low = uint16_t(r[0] | r[1] << 8), high = uint16_t(r[2] | r[3] << 8), p = uint16_t(r[4] | r[5] << 8);
    // The first record is taken whatever its period, so a run without any frequency still reports
    // a period from the run.
    if (i == from || faster(p, m.fastest)) m.fastest = p;
    // The arguments are swapped: the new period wins if the slowest so far is faster than it. One
    // record without a value therefore becomes the slowest of the run.
    if (i == from || faster(m.slowest, p)) m.slowest = p;
    m.lowMin = std::min(m.lowMin, low);
    m.lowMax = std::max(m.lowMax, low);
    m.highMin = std::min(m.highMin, high);
    m.highMax = std::max(m.highMax, high);
    m.sum += value[p];
  }
  return m;
}

// Same frequency class: both without a value, or the same period.
bool same_kind(uint16_t a, uint16_t b) { return has_value(a) ? a == b : !has_value(b); }

TEST(RecordExtremes, MatchTheModelForEveryLengthAndPeriodMix) {
  // The table takes 256 KiB, so it is static and stays off the stack.
  static float value[65536];
  for (uint32_t p = 0; p < 65536; ++p) value[p] = has_value(uint16_t(p)) ? float(1e6 / p) : 0.0f;
  // The fixed seed gives the same records on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  struct Mix {
    const char* name;
    // The lambdas capture nothing, which is what lets them convert to this plain function pointer.
    uint16_t (*period)(std::mt19937&);
  } mixes[] = {
      {"around 50 Hz", [](std::mt19937& g) { return uint16_t(19800 + g() % 400); }},
      {"with no voltage", [](std::mt19937& g) { return g() % 9 ? uint16_t(19800 + g() % 400) : PERIOD_NO_VOLTAGE; }},
      {"with zero", [](std::mt19937& g) { return g() % 9 ? uint16_t(19800 + g() % 400) : uint16_t(0); }},
      {"only no value", [](std::mt19937& g) { return g() % 2 ? PERIOD_NO_VOLTAGE : uint16_t(0); }},
      {"the edges",
       [](std::mt19937& g) {
         const uint16_t edge[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFD, 0xFFFE, 0xFFFF};
         return edge[g() % 8];
       }},
      {"anything", [](std::mt19937& g) { return uint16_t(g()); }},
  };
  for (const Mix& mix : mixes) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 300; ++i) {
      uint32_t ticks = rng();
      uint16_t p = mix.period(rng);
      uint8_t r[6] = {uint8_t(ticks),       uint8_t(ticks >> 8), uint8_t(ticks >> 16),
                      uint8_t(ticks >> 24), uint8_t(p),          uint8_t(p >> 8)};
      bytes.insert(bytes.end(), r, r + 6);
    }
    // The lengths lie on and next to multiples of 16, so runs with no whole group, with no rest
    // and with the longest rest of 15 all occur.
    for (uint32_t n : {1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 48u, 49u, 100u, 250u}) {
      // At six bytes a record these starts are bytes 0, 6, 42 and 294, so most are not aligned to
      // 16 bytes. The furthest run ends at record 299, within the 300 built.
      for (uint32_t from : {0u, 1u, 7u, 49u}) {
        Model m = model(bytes, from, n, value);
        RecordExtremes a, b;
        record_extremes(&bytes[6 * from], n, &a);
        float sum = record_extremes_and_frequency_sum(&bytes[6 * from], n, &b);
        // Both functions must report the same extremes, whether or not they also add up the
        // frequencies.
        for (const RecordExtremes* x : {&a, &b}) {
          // 0 and 0xFFFF rank equal as periods without a value, so either may be reported for the
          // other; a real period must match exactly.
          ASSERT_TRUE(same_kind(x->fastest, m.fastest)) << mix.name << " n=" << n << " from=" << from;
          ASSERT_TRUE(same_kind(x->slowest, m.slowest)) << mix.name << " n=" << n << " from=" << from;
          ASSERT_EQ(x->ticksLowMin, m.lowMin) << mix.name << " n=" << n;
          ASSERT_EQ(x->ticksLowMax, m.lowMax) << mix.name << " n=" << n;
          ASSERT_EQ(x->ticksHighMin, m.highMin) << mix.name << " n=" << n;
          ASSERT_EQ(x->ticksHighMax, m.highMax) << mix.name << " n=" << n;
        }
        // The tolerance grows with the sum: 250 records near 50 Hz add up to about 12500, which
        // allows 0.125. The floor of 1 keeps it above zero when no record has a value.
        ASSERT_NEAR(sum, m.sum, 1e-5 * std::max(1.0, std::fabs(m.sum))) << mix.name << " n=" << n;
        // Comparing bits instead of values demands the same order of additions, not just a close
        // result.
        ASSERT_EQ(std::bit_cast<uint32_t>(sum), std::bit_cast<uint32_t>(ordered_sum(bytes, from, n)))
            << mix.name << " n=" << n << " from=" << from;
      }
    }
  }
}

TEST(RecordExtremes, AFrequencyIsTheQuotientInDoublePrecisionRounded) {
  // What the readers summed before the sums were vectorised, for every period.
  for (uint32_t p = 0; p < 65536; ++p) {
    float want = has_value(uint16_t(p)) ? float(1000000.0 / double(p)) : 0.0f;
    ASSERT_EQ(std::bit_cast<uint32_t>(record_frequency(uint16_t(p))), std::bit_cast<uint32_t>(want)) << p;
  }
}

TEST(RecordExtremes, TicksWithinAStretchOfTheSameUpperWord) {
  // Builds records with the given ticks and a period of 20000 each, and returns their extremes.
  auto run = [](std::initializer_list<uint32_t> ticks) {
    std::vector<uint8_t> b;
    for (uint32_t t : ticks)
      for (uint8_t x : {uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24), uint8_t(0x20), uint8_t(0x4E)})
        b.push_back(x);
    RecordExtremes e;
    record_extremes(b.data(), uint32_t(ticks.size()), &e);
    return e;
  };
  // The extremes of the two halves describe a tick range only while the upper half stays the same.
  // Ticks 0x10005 and 0x20005 share the lower half 5, so the upper minimum 1 and maximum 2 are
  // what reveals the second stretch.
  struct Case {
    RecordExtremes e;
    uint32_t first, last;
    bool within;
  } cases[] = {
      {run({0x10005, 0x10007, 0x10006}), 0x10005, 0x10007, true},
      {run({0x10005, 0x10007, 0x10006}), 0x10006, 0x1FFFF, false},  // one before the first
      {run({0x10005, 0x10008}), 0x10000, 0x10007, false},           // one after the last
      {run({0x10005, 0x20005}), 0x10000, 0x1FFFF, false},           // another upper word, same lower
      {run({0x0FFFF, 0x10000}), 0x10000, 0x1FFFF, false},           // just below the stretch
      {run({0x10000, 0x1FFFF}), 0x10000, 0x1FFFF, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(record_ticks_within(cases[i].e, cases[i].first, cases[i].last), cases[i].within) << "case " << i;
}

}  // namespace
