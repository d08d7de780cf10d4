#include "common/record_extremes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int GROUP_RECORDS = 16;
constexpr int GROUP_WORDS = GROUP_RECORDS * 3;  // ticks low, ticks high, period, ...
constexpr int GROUP_BYTES = GROUP_WORDS * 2;
constexpr int LANES = 16;  // words per vector
constexpr int VECTORS = GROUP_WORDS / LANES;
constexpr int SUM_LANES = 8;  // partial sums: record i goes into sum i mod 8

typedef uint16_t Words __attribute__((vector_size(2 * LANES)));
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

// Eight records are 24 words, and their periods sit at the same lanes of the three
// vectors of eight words each: 2 and 5 of the first, 0, 3 and 6 of the second, 1, 4 and 7
// of the third. Blended into one vector, lane k holds the period of record
// LANE_RECORD[k] of the eight, so each lane of the partial sums takes one record of
// every eight, in order.
constexpr int LANE_RECORD[SUM_LANES] = {2, 5, 0, 3, 6, 1, 4, 7};

// The words of the lower and of the upper half of a vector, zero-extended to 32-bit lanes.
constexpr Words LOWER_HALF = {0, 16, 1, 16, 2, 16, 3, 16, 4, 16, 5, 16, 6, 16, 7, 16};
constexpr Words UPPER_HALF = {8, 16, 9, 16, 10, 16, 11, 16, 12, 16, 13, 16, 14, 16, 15, 16};

// Adds record_frequency (the same single-precision quotient) of eight records to the
// partial sums, from their 24 words (the periods as ranks) widened eight at a time.
[[gnu::always_inline]] inline void add_frequencies(const Ints& a, const Ints& b, const Ints& c, Floats* sum) {
  // Lanes 0, 3 and 6 from b, lanes 1, 4 and 7 from c, lanes 2 and 5 from a.
  const Ints rank =
      __builtin_shuffle(__builtin_shuffle(a, b, Ints{8, 1, 2, 11, 4, 5, 14, 7}), c, Ints{0, 9, 2, 3, 12, 5, 6, 15});
  const Ints hasValue = rank < Ints{} + period_rank(PERIOD_NO_VOLTAGE);  // FFFFh and 0 rank last
  const Floats hz = (Floats{} + 1000000.0f) / (__builtin_convertvector(rank, Floats) + 1.0f);
  *sum += hasValue ? hz : Floats{};
}

// The same for the sixteen records of a group in its three vectors.
[[gnu::always_inline]] inline void add_group_frequencies(const Words& w0, const Words& w1, const Words& w2,
                                                         Floats* sum) {
  const Ints a = Ints(__builtin_shuffle(w0, Words{}, LOWER_HALF)), b = Ints(__builtin_shuffle(w0, Words{}, UPPER_HALF)),
             c = Ints(__builtin_shuffle(w1, Words{}, LOWER_HALF)), d = Ints(__builtin_shuffle(w1, Words{}, UPPER_HALF)),
             e = Ints(__builtin_shuffle(w2, Words{}, LOWER_HALF)), f = Ints(__builtin_shuffle(w2, Words{}, UPPER_HALF));
  add_frequencies(a, b, c, sum);
  add_frequencies(d, e, f, sum);
}

inline uint64_t load_u64(const uint8_t* b) {
  uint64_t v;
  std::memcpy(&v, b, sizeof v);
  return v;  // little-endian host only (see extremes)
}

// The frequency of every period, for the sums of hosts without wide vectors.
const float* frequency_table() {
  static const struct Table {
    float hz[65536];
    Table() {
      for (uint32_t p = 0; p < 65536; ++p) hz[p] = record_frequency(uint16_t(p));
    }
  } table;
  return table.hz;
}

// How a pass adds up the frequencies: not at all, in vectors (eight records a step, from
// the group's vectors), or looked up one record at a time (where vectors of 256 bits are
// slow to take apart).
enum class SumBy { NONE, WIDE, TABLE };

// Element-wise extremes over whole groups, the period words turned into ranks on the way,
// and the frequencies of the records added up in the same pass. The vectors and partial
// sums are spelled out so that they stay in registers.
template <SumBy SUM>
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
  const float* hz = SUM == SumBy::TABLE ? frequency_table() : nullptr;
  float s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
  for (uint32_t g = 0; g < groups; ++g, p += GROUP_BYTES) {
    Words w0, w1, w2;
    std::memcpy(&w0, p, sizeof w0);
    std::memcpy(&w1, p + sizeof w0, sizeof w1);
    std::memcpy(&w2, p + 2 * sizeof w0, sizeof w2);
    w0 -= b0;
    w1 -= b1;
    w2 -= b2;
    if constexpr (SUM == SumBy::WIDE) add_group_frequencies(w0, w1, w2, &sum);
    if constexpr (SUM == SumBy::TABLE) {
      // One 8-byte load brings the periods of two records (period, ticks, period).
      for (int half = 0; half < 2; ++half) {
        const uint8_t* q = p + GROUP_BYTES / 2 * half;
        uint64_t a = load_u64(q + 4), b = load_u64(q + 16), c = load_u64(q + 28), d = load_u64(q + 40);
        s0 += hz[uint16_t(a)];
        s1 += hz[a >> 48];
        s2 += hz[uint16_t(b)];
        s3 += hz[b >> 48];
        s4 += hz[uint16_t(c)];
        s5 += hz[c >> 48];
        s6 += hz[uint16_t(d)];
        s7 += hz[d >> 48];
      }
    }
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
  float partial[SUM_LANES] = {s0, s1, s2, s3, s4, s5, s6, s7};
  if constexpr (SUM == SumBy::WIDE)
    for (int k = 0; k < SUM_LANES; ++k) partial[LANE_RECORD[k]] = sum[k];
  out->sum =
      ((partial[0] + partial[1]) + (partial[2] + partial[3])) + ((partial[4] + partial[5]) + (partial[6] + partial[7]));
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TIRVA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TIRVA_VECTOR_CLONES
#endif

TIRVA_VECTOR_CLONES void group_extremes(const uint8_t* p, uint32_t groups, Lanes* out) {
  group_pass<SumBy::NONE>(p, groups, out);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
[[gnu::target("default")]] void group_extremes_sum(const uint8_t* p, uint32_t groups, Lanes* out) {
  group_pass<SumBy::TABLE>(p, groups, out);
}
[[gnu::target("avx2")]] void group_extremes_sum(const uint8_t* p, uint32_t groups, Lanes* out) {
  group_pass<SumBy::WIDE>(p, groups, out);
}
[[gnu::target("arch=x86-64-v4")]] void group_extremes_sum(const uint8_t* p, uint32_t groups, Lanes* out) {
  group_pass<SumBy::WIDE>(p, groups, out);
}
#else
void group_extremes_sum(const uint8_t* p, uint32_t groups, Lanes* out) { group_pass<SumBy::TABLE>(p, groups, out); }
#endif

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
