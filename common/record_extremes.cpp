#include "common/record_extremes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int GROUP_RECORDS = 16;
constexpr int GROUP_WORDS = GROUP_RECORDS * 3;  // ticks low, ticks high, period, ...
constexpr int LANES = 16;                       // words per vector
constexpr int VECTORS = GROUP_WORDS / LANES;

typedef uint16_t Words __attribute__((vector_size(2 * LANES)));

// A period as its rank by frequency, fastest first: 1 -> 0, ..., FFFEh -> FFFDh, and the
// two periods without a value last (FFFFh -> FFFEh, 0 -> FFFFh).
inline uint16_t period_rank(uint16_t period) { return uint16_t(period - 1); }
inline uint16_t period_of_rank(uint16_t rank) { return uint16_t(rank + 1); }

struct Lanes {
  uint16_t min[GROUP_WORDS], max[GROUP_WORDS];
  float sum = 0.0f;
};

inline uint64_t load_u64(const uint8_t* b) {
  uint64_t v;
  std::memcpy(&v, b, sizeof v);
  return v;  // little-endian host only (see record_extremes)
}

// Element-wise extremes over whole groups, the period words turned into ranks on the way;
// with a table, the sum of the records' values in the same pass (its loads find the group
// in the cache, and its work hides in the time the group takes to arrive). The vectors
// and partial sums are spelled out so that they stay in registers.
template <bool SUM>
[[gnu::always_inline]] inline void group_pass(const uint8_t* p, uint32_t groups, const float* value, Lanes* out) {
  static_assert(VECTORS == 3 && GROUP_RECORDS == 16);
  uint16_t bias[GROUP_WORDS];
  for (int k = 0; k < GROUP_WORDS; ++k) bias[k] = k % 3 == 2 ? 1 : 0;
  Words b0, b1, b2;
  std::memcpy(&b0, bias, sizeof b0);
  std::memcpy(&b1, bias + LANES, sizeof b1);
  std::memcpy(&b2, bias + 2 * LANES, sizeof b2);
  Words lo0, lo1, lo2, hi0, hi1, hi2;
  std::memset(&lo0, 0xFF, sizeof lo0);
  lo1 = lo2 = lo0;
  hi0 = hi1 = hi2 = lo0 ^ lo0;
  float s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
  for (uint32_t g = 0; g < groups; ++g, p += GROUP_WORDS * 2) {
    Words w0, w1, w2;
    std::memcpy(&w0, p, sizeof w0);
    std::memcpy(&w1, p + sizeof w0, sizeof w1);
    std::memcpy(&w2, p + 2 * sizeof w0, sizeof w2);
    w0 -= b0;
    w1 -= b1;
    w2 -= b2;
    lo0 = w0 < lo0 ? w0 : lo0;
    lo1 = w1 < lo1 ? w1 : lo1;
    lo2 = w2 < lo2 ? w2 : lo2;
    hi0 = w0 > hi0 ? w0 : hi0;
    hi1 = w1 > hi1 ? w1 : hi1;
    hi2 = w2 > hi2 ? w2 : hi2;
    if constexpr (SUM) {
      // One 8-byte load brings the periods of two records (period, ticks, period).
      for (int half = 0; half < 2; ++half) {
        const uint8_t* q = p + 48 * half;
        uint64_t a = load_u64(q + 4), b = load_u64(q + 16), c = load_u64(q + 28), d = load_u64(q + 40);
        s0 += value[uint16_t(a)];
        s1 += value[a >> 48];
        s2 += value[uint16_t(b)];
        s3 += value[b >> 48];
        s4 += value[uint16_t(c)];
        s5 += value[c >> 48];
        s6 += value[uint16_t(d)];
        s7 += value[d >> 48];
      }
    }
  }
  std::memcpy(out->min, &lo0, sizeof lo0);
  std::memcpy(out->min + LANES, &lo1, sizeof lo1);
  std::memcpy(out->min + 2 * LANES, &lo2, sizeof lo2);
  std::memcpy(out->max, &hi0, sizeof hi0);
  std::memcpy(out->max + LANES, &hi1, sizeof hi1);
  std::memcpy(out->max + 2 * LANES, &hi2, sizeof hi2);
  out->sum = ((s0 + s1) + (s2 + s3)) + ((s4 + s5) + (s6 + s7));
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TIRVA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TIRVA_VECTOR_CLONES
#endif

TIRVA_VECTOR_CLONES void group_extremes(const uint8_t* p, uint32_t groups, Lanes* out) {
  group_pass<false>(p, groups, nullptr, out);
}
TIRVA_VECTOR_CLONES void group_extremes_sum(const uint8_t* p, uint32_t groups, const float* value, Lanes* out) {
  group_pass<true>(p, groups, value, out);
}

// Both: the groups first, then the records after the last whole group one by one.
float extremes(const uint8_t* recs, uint32_t n, const float* value, RecordExtremes* out) {
  // Per word of a record: ticks low, ticks high, period rank.
  uint16_t lo[3] = {0xFFFF, 0xFFFF, 0xFFFF}, hi[3] = {0, 0, 0};
  float sum = 0.0f;
  // The groups read the words in the host's order, which is the files' only on a little-endian host.
  uint32_t groups = std::endian::native == std::endian::little ? n / GROUP_RECORDS : 0;
  if (groups > 0) {
    Lanes lanes;
    if (value)
      group_extremes_sum(recs, groups, value, &lanes);
    else
      group_extremes(recs, groups, &lanes);
    for (int k = 0; k < GROUP_WORDS; ++k) {
      lo[k % 3] = std::min(lo[k % 3], lanes.min[k]);
      hi[k % 3] = std::max(hi[k % 3], lanes.max[k]);
    }
    sum = lanes.sum;
  }
  for (uint32_t i = groups * GROUP_RECORDS; i < n; ++i) {
    const uint8_t* r = recs + 6 * size_t(i);
    uint16_t period = uint16_t(r[4] | r[5] << 8);
    uint16_t w[3] = {uint16_t(r[0] | r[1] << 8), uint16_t(r[2] | r[3] << 8), period_rank(period)};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], w[k]);
      hi[k] = std::max(hi[k], w[k]);
    }
    if (value) sum += value[period];
  }
  out->ticksLowMin = lo[0];
  out->ticksLowMax = hi[0];
  out->ticksHighMin = lo[1];
  out->ticksHighMax = hi[1];
  out->fastest = period_of_rank(lo[2]);
  out->slowest = period_of_rank(hi[2]);
  return sum;
}

}  // namespace

void record_extremes(const uint8_t* recs, uint32_t n, RecordExtremes* out) { extremes(recs, n, nullptr, out); }

float record_extremes_and_sum(const uint8_t* recs, uint32_t n, const float* valueOfPeriod, RecordExtremes* out) {
  return extremes(recs, n, valueOfPeriod, out);
}

bool record_ticks_within(const RecordExtremes& e, uint32_t first, uint32_t last) {
  uint16_t high = uint16_t(first >> 16);
  return e.ticksHighMin == high && e.ticksHighMax == high && e.ticksLowMin >= uint16_t(first) &&
         e.ticksLowMax <= uint16_t(last);
}
