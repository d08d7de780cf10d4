#include "common/record_extremes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int GROUP_RECORDS = 16;
constexpr int GROUP_WORDS = GROUP_RECORDS * 3;  // ticks low, ticks high, period, ...
constexpr int LANES = 16;                       // words per vector
constexpr int VECTORS = GROUP_WORDS / LANES;
constexpr int SUM_LANES = 8;  // partial sums: record i goes into sum i mod 8

typedef uint16_t Words __attribute__((vector_size(2 * LANES)));
typedef uint16_t HalfWords __attribute__((vector_size(LANES)));
typedef int32_t Ints __attribute__((vector_size(4 * SUM_LANES)));
typedef float Floats __attribute__((vector_size(4 * SUM_LANES)));

// A period as its rank by frequency, fastest first: 1 -> 0, ..., FFFEh -> FFFDh, and the
// two periods without a value last (FFFFh -> FFFEh, 0 -> FFFFh).
inline uint16_t period_rank(uint16_t period) { return uint16_t(period - 1); }
inline uint16_t period_of_rank(uint16_t rank) { return uint16_t(rank + 1); }

struct Lanes {
  uint16_t min[GROUP_WORDS], max[GROUP_WORDS];
  float sum = 0.0f;
};

// Adds record_frequency of eight periods (the same single-precision quotient) to the
// partial sums.
[[gnu::always_inline]] inline void add_frequencies(HalfWords periods, Floats* sum) {
  const Ints p = __builtin_convertvector(periods, Ints);
  const Ints hasValue = (p != 0) & (p != PERIOD_NO_VOLTAGE);
  const Floats hz = (Floats{} + 1000000.0f) / __builtin_convertvector(hasValue ? p : Ints{} + 1, Floats);
  *sum += hasValue ? hz : Floats{};
}

// Element-wise extremes over whole groups, the period words turned into ranks on the way;
// with SUM, the frequencies of the records added up in the same pass: the group's sixteen
// periods picked out of its three vectors, eight into the partial sums at a time. The
// vectors are spelled out so that they stay in registers.
template <bool SUM>
[[gnu::always_inline]] inline void group_pass(const uint8_t* p, uint32_t groups, Lanes* out) {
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
  Floats sum = {};
  for (uint32_t g = 0; g < groups; ++g, p += GROUP_WORDS * 2) {
    Words w0, w1, w2;
    std::memcpy(&w0, p, sizeof w0);
    std::memcpy(&w1, p + sizeof w0, sizeof w1);
    std::memcpy(&w2, p + 2 * sizeof w0, sizeof w2);
    if constexpr (SUM) {
      // The periods are words 2, 5, ..., 47 of the group: ten from the first two vectors,
      // six from the third.
      const Words first = __builtin_shuffle(w0, w1, Words{2, 5, 8, 11, 14, 17, 20, 23, 26, 29});
      const Words periods = __builtin_shuffle(first, w2, Words{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 19, 22, 25, 28, 31});
      HalfWords a, b;
      std::memcpy(&a, &periods, sizeof a);
      std::memcpy(&b, reinterpret_cast<const uint8_t*>(&periods) + sizeof a, sizeof b);
      add_frequencies(a, &sum);
      add_frequencies(b, &sum);
    }
    w0 -= b0;
    w1 -= b1;
    w2 -= b2;
    lo0 = w0 < lo0 ? w0 : lo0;
    lo1 = w1 < lo1 ? w1 : lo1;
    lo2 = w2 < lo2 ? w2 : lo2;
    hi0 = w0 > hi0 ? w0 : hi0;
    hi1 = w1 > hi1 ? w1 : hi1;
    hi2 = w2 > hi2 ? w2 : hi2;
  }
  std::memcpy(out->min, &lo0, sizeof lo0);
  std::memcpy(out->min + LANES, &lo1, sizeof lo1);
  std::memcpy(out->min + 2 * LANES, &lo2, sizeof lo2);
  std::memcpy(out->max, &hi0, sizeof hi0);
  std::memcpy(out->max + LANES, &hi1, sizeof hi1);
  std::memcpy(out->max + 2 * LANES, &hi2, sizeof hi2);
  out->sum = ((sum[0] + sum[1]) + (sum[2] + sum[3])) + ((sum[4] + sum[5]) + (sum[6] + sum[7]));
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TIRVA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TIRVA_VECTOR_CLONES
#endif

TIRVA_VECTOR_CLONES void group_extremes(const uint8_t* p, uint32_t groups, Lanes* out) {
  group_pass<false>(p, groups, out);
}
TIRVA_VECTOR_CLONES void group_extremes_sum(const uint8_t* p, uint32_t groups, Lanes* out) {
  group_pass<true>(p, groups, out);
}

// Both: the groups first, then the records after the last whole group one by one.
float extremes(const uint8_t* recs, uint32_t n, bool withSum, RecordExtremes* out) {
  // Per word of a record: ticks low, ticks high, period rank.
  uint16_t lo[3] = {0xFFFF, 0xFFFF, 0xFFFF}, hi[3] = {0, 0, 0};
  float sum = 0.0f;
  // The groups read the words in the host's order, which is the files' only on a little-endian host.
  uint32_t groups = std::endian::native == std::endian::little ? n / GROUP_RECORDS : 0;
  if (groups > 0) {
    Lanes lanes;
    if (withSum)
      group_extremes_sum(recs, groups, &lanes);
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
    if (withSum) sum += record_frequency(period);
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

void record_extremes(const uint8_t* recs, uint32_t n, RecordExtremes* out) { extremes(recs, n, false, out); }

float record_extremes_and_frequency_sum(const uint8_t* recs, uint32_t n, RecordExtremes* out) {
  return extremes(recs, n, true, out);
}

bool record_ticks_within(const RecordExtremes& e, uint32_t first, uint32_t last) {
  uint16_t high = uint16_t(first >> 16);
  return e.ticksHighMin == high && e.ticksHighMax == high && e.ticksLowMin >= uint16_t(first) &&
         e.ticksLowMax <= uint16_t(last);
}
