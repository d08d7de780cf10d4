#include "common/cycle_block.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/freq_record.h"
#include "common/time/ticks.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TIRVA_CYCLE_BLOCK_AVX2 1
#endif

namespace {

// A block works in 32-bit offsets from its base: the last end must be this close to it.
constexpr int64_t REACH_US = int64_t(1) << 30;
// The last tick count a block starts at: the windows of all its ticks end at the next one's start.
constexpr uint32_t LAST_FIRST_TICKS = LAST_TICK_OF_DAY - CYCLE_BLOCK_TICKS;

uint32_t ticks_at(const uint8_t* r) {
  return uint32_t(r[0]) | uint32_t(r[1]) << 8 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 24;
}
uint16_t period_at(const uint8_t* r) { return uint16_t(r[4] | r[5] << 8); }

void take_none(CycleBlock* out, int from) {
  for (int k = from; k < CYCLE_BLOCK_RECORDS; ++k) out->endUs[k] = INT32_MAX;
  out->taken = from;
  out->cuts = 0;
  out->inBand = 0;
}

// The first cut from the base; false when there is none up to the last end.
bool first_cut(const CycleBlock& b, CycleCounts counts, int32_t* rel) {
  const int64_t r = counts.firstCutUs - b.baseUs;
  *rel = int32_t(r);
  return b.taken && r <= b.lastEndUs;
}

// Whether a block can start here at all.
bool block_fits(uint32_t t0, int64_t endUs, int64_t baseUs) {
  return t0 <= LAST_FIRST_TICKS && endUs - baseUs < REACH_US && baseUs - endUs < REACH_US;
}

// Where a cycle ends that would end at direct, held inside its tick's window [lo, hi]
// (hi its last µs); false when the block stops before it: cycles left out go first (the
// end falls more than half a period before the window), or the end would not follow last
// (an early one is moved to lo, which is after last as direct is).
template <class T>
bool held_end(T direct, T lo, T hi, T last, T held, T* end) {
  if (direct < lo) {
    *end = lo;
    return direct >= lo - held / 2;
  }
  *end = std::min(direct, hi);
  return *end > last;
}

// The vector kernels' one step in order: the first end they found outside its window, of
// lane k, placed; the offset from the prefix sums that the lanes from k on take, or false
// when the block stops before k.
inline bool move_end(const int32_t* per, const int32_t* sum, const int32_t* lo, const int32_t* hi, int k, int32_t first,
                     uint16_t heldUs, int32_t* offset) {
  const int32_t direct = sum[k] + *offset, last = k ? sum[k - 1] + *offset : first;
  int32_t end;
  if (!held_end(direct, lo[k], hi[k], last, k ? per[k - 1] : int32_t(heldUs), &end)) return false;
  *offset = end - sum[k];
  return true;
}

}  // namespace

void cycle_block_plain(const uint8_t* recs, int64_t dayStartUs, int64_t endUs, uint16_t heldUs, CycleCounts counts,
                       CycleBlock* out) {
  const uint32_t t0 = ticks_at(recs);
  out->baseUs = dayStartUs + tick_start_us(t0);
  int taken = 0;
  if (block_fits(t0, endUs, out->baseUs)) {
    int64_t last = endUs, held = heldUs;
    uint32_t sum = 0;
    for (; taken < CYCLE_BLOCK_RECORDS; ++taken) {
      const uint8_t* r = recs + size_t(taken) * sizeof(FreqRecord);
      const uint32_t ticks = ticks_at(r);
      const uint16_t p = period_at(r);
      if (p == 0 || p == PERIOD_NO_VOLTAGE || ticks - t0 >= CYCLE_BLOCK_TICKS) break;
      const int64_t lo = dayStartUs + tick_start_us(ticks), hi = dayStartUs + tick_start_us(ticks + 1);
      int64_t end;
      if (!held_end(last + p, lo, hi - 1, last, held, &end)) break;
      last = end;
      held = p;
      sum += p;
      out->endUs[taken] = int32_t(end - out->baseUs);
      out->periodUs[taken] = p;
      out->periodSumUs[taken] = sum;
    }
  }
  take_none(out, taken);
  if (taken) {
    out->lastEndUs = out->endUs[taken - 1];
    out->lastPeriodUs = out->periodUs[taken - 1];
  }
  for (int k = 0; k < taken; ++k) out->inBand += out->periodUs[k] - counts.bandLowUs <= counts.bandSpanUs;
  int32_t cut;
  if (!first_cut(*out, counts, &cut)) return;
  for (int64_t at = cut; at <= out->lastEndUs && out->cuts < CYCLE_BLOCK_CUTS; at += counts.cutStepUs) {
    int n = 0;
    while (n < taken && out->endUs[n] < at) ++n;
    out->before[out->cuts++] = n;
  }
}

namespace {

// Blocks one after another, each from the last cycle of the one before.
template <typename Block>
[[gnu::always_inline]] inline int blocks_with(Block block, const uint8_t* recs, int maxBlocks, int64_t dayStartUs,
                                              int64_t endUs, uint16_t heldUs, CycleCounts counts, CycleBlock* out) {
  int k = 0;
  while (k < maxBlocks) {
    CycleBlock& b = out[k++];
    block(recs, dayStartUs, endUs, heldUs, counts, &b);
    if (b.taken < CYCLE_BLOCK_RECORDS) break;
    endUs = b.baseUs + b.lastEndUs;
    heldUs = uint16_t(b.lastPeriodUs);
    counts.firstCutUs += b.cuts * counts.cutStepUs;
    recs += CYCLE_BLOCK_RECORDS * sizeof(FreqRecord);
  }
  return k;
}

[[maybe_unused]] int blocks_plain(const uint8_t* recs, int maxBlocks, int64_t dayStartUs, int64_t endUs,
                                  uint16_t heldUs, CycleCounts counts, CycleBlock* out) {
  return blocks_with(cycle_block_plain, recs, maxBlocks, dayStartUs, endUs, heldUs, counts, out);
}

}  // namespace

#ifdef TIRVA_CYCLE_BLOCK_AVX2

namespace {

// A tick is 65536 / 1193180 s: TICK_WHOLE_US whole microseconds and TICK_REST / TIMER_HZ_NUM.
constexpr int32_t TICK_WHOLE_US = int32_t(uint64_t(TIMER_HZ_DEN) * 1000000 / TIMER_HZ_NUM);
constexpr int32_t TICK_REST = int32_t(uint64_t(TIMER_HZ_DEN) * 1000000 % TIMER_HZ_NUM);
static_assert(int64_t(TICK_REST) * CYCLE_BLOCK_TICKS + TIMER_HZ_NUM < 5 * int64_t(TIMER_HZ_NUM));

// Byte picks of one 16-byte third of eight records (24 words: ticks low, ticks high,
// period, ...) into the words of one column; -1 leaves a zero.
#define W(k) char(2 * (k)), char(2 * (k) + 1)
#define Z char(-1), char(-1)
alignas(16) const char PICK[3][3][16] = {
    // ticks low: words 0, 3, 6 | 1, 4, 7 | 2, 5 of the thirds
    {{W(0), W(3), W(6), Z, Z, Z, Z, Z}, {Z, Z, Z, W(1), W(4), W(7), Z, Z}, {Z, Z, Z, Z, Z, Z, W(2), W(5)}},
    // ticks high: 1, 4, 7 | 2, 5 | 0, 3, 6
    {{W(1), W(4), W(7), Z, Z, Z, Z, Z}, {Z, Z, Z, W(2), W(5), Z, Z, Z}, {Z, Z, Z, Z, Z, W(0), W(3), W(6)}},
    // period: 2, 5 | 0, 3, 6 | 1, 4, 7
    {{W(2), W(5), Z, Z, Z, Z, Z, Z}, {Z, Z, W(0), W(3), W(6), Z, Z, Z}, {Z, Z, Z, Z, Z, W(1), W(4), W(7)}},
};
#undef W
#undef Z

[[gnu::target("avx2")]] inline __m256i column(__m128i a, __m128i b, __m128i c, int col) {
  const auto pick = [col](int k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(PICK[col][k])); };
  const __m128i w = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, pick(0)), _mm_shuffle_epi8(b, pick(1))),
                                 _mm_shuffle_epi8(c, pick(2)));
  return _mm256_cvtepu16_epi32(w);
}

// Inclusive prefix sums of eight lanes.
[[gnu::target("avx2")]] inline __m256i prefix_sums(__m256i x) {
  x = _mm256_add_epi32(x, _mm256_slli_si256(x, 4));
  x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8));
  const __m256i lowTotal = _mm256_shuffle_epi32(x, 0xFF);
  return _mm256_add_epi32(x, _mm256_permute2x128_si256(lowTotal, lowTotal, 0x08));
}

[[gnu::target("avx2")]] inline unsigned lane_bits(__m256i m) {
  return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(m)));
}

// Every cycle's end is the last end plus the periods since, moved where a window demands:
// the ends are the prefix sums of the periods plus an offset that changes only where an
// end is moved. The sums, windows and checks are worked out for all sixteen at once; the
// moves (a few in a block, often none) one after another.
[[gnu::target("avx2"), gnu::always_inline]] inline void cycle_block_avx2(const uint8_t* recs, int64_t dayStartUs,
                                                                         int64_t endUs, uint16_t heldUs,
                                                                         CycleCounts counts, CycleBlock* out) {
  const uint32_t t0 = ticks_at(recs);
  const int64_t baseUs = dayStartUs + tick_start_us(t0);
  out->baseUs = baseUs;
  if (!block_fits(t0, endUs, baseUs)) return take_none(out, 0);
  // Window starts of ticks t0 + k from that of t0.
  const __m256i k8 = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i rest = _mm256_add_epi32(_mm256_set1_epi32(int32_t((uint64_t(t0) * TICK_REST) % TIMER_HZ_NUM)),
                                        _mm256_mullo_epi32(k8, _mm256_set1_epi32(TICK_REST)));
  __m256i starts = _mm256_mullo_epi32(k8, _mm256_set1_epi32(TICK_WHOLE_US));
  for (int32_t m = 1; m <= 4; ++m)
    starts = _mm256_sub_epi32(starts, _mm256_cmpgt_epi32(rest, _mm256_set1_epi32(m * int32_t(TIMER_HZ_NUM) - 1)));

  alignas(32) int32_t per[CYCLE_BLOCK_RECORDS], sum[CYCLE_BLOCK_RECORDS], lo[CYCLE_BLOCK_RECORDS],
      hi[CYCLE_BLOCK_RECORDS];
  __m256i sums[2];
  unsigned good = 0;
  __m256i carry = _mm256_setzero_si256();
  for (int h = 0; h < 2; ++h) {
    const uint8_t* p = recs + h * 48;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                  b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                  c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m256i ticks = _mm256_or_si256(column(a, b, c, 0), _mm256_slli_epi32(column(a, b, c, 1), 16));
    const __m256i period = column(a, b, c, 2);
    const __m256i dt = _mm256_sub_epi32(ticks, _mm256_set1_epi32(int32_t(t0)));
    const __m256i dtOk = _mm256_cmpeq_epi32(_mm256_min_epu32(dt, _mm256_set1_epi32(CYCLE_BLOCK_TICKS - 1)), dt);
    const __m256i noValue = _mm256_or_si256(_mm256_cmpeq_epi32(period, _mm256_setzero_si256()),
                                            _mm256_cmpeq_epi32(period, _mm256_set1_epi32(PERIOD_NO_VOLTAGE)));
    good |= lane_bits(_mm256_andnot_si256(noValue, dtOk)) << (8 * h);
    sums[h] = _mm256_add_epi32(prefix_sums(period), carry);
    carry = _mm256_permutevar8x32_epi32(sums[h], _mm256_set1_epi32(7));
    _mm256_store_si256(reinterpret_cast<__m256i*>(per + 8 * h), period);
    _mm256_store_si256(reinterpret_cast<__m256i*>(sum + 8 * h), sums[h]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lo + 8 * h), _mm256_permutevar8x32_epi32(starts, dt));
    const __m256i next = _mm256_permutevar8x32_epi32(starts, _mm256_add_epi32(dt, _mm256_set1_epi32(1)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(hi + 8 * h), _mm256_sub_epi32(next, _mm256_set1_epi32(1)));
  }
  int stop = std::countr_one(good);
  // ends = sums + offset, the offset per lane.
  const int32_t first = int32_t(endUs - baseUs);
  int32_t offset = first;
  __m256i offsets[2] = {_mm256_set1_epi32(first), _mm256_set1_epi32(first)};
  const __m256i lane[2] = {k8, _mm256_add_epi32(k8, _mm256_set1_epi32(8))};
  unsigned from = 0;  // lanes before it are placed
  for (;;) {
    unsigned moved = 0;
    for (int h = 0; h < 2; ++h) {
      const __m256i end = _mm256_add_epi32(sums[h], offsets[h]);
      const __m256i l = _mm256_load_si256(reinterpret_cast<const __m256i*>(lo + 8 * h)),
                    u = _mm256_load_si256(reinterpret_cast<const __m256i*>(hi + 8 * h));
      moved |= lane_bits(_mm256_or_si256(_mm256_cmpgt_epi32(l, end), _mm256_cmpgt_epi32(end, u))) << (8 * h);
    }
    moved &= (~0u << from) & ((1u << stop) - 1);
    if (!moved) break;
    const int k = std::countr_zero(moved);
    if (!move_end(per, sum, lo, hi, k, first, heldUs, &offset)) {
      stop = k;
      break;
    }
    from = unsigned(k) + 1;
    for (int h = 0; h < 2; ++h)
      offsets[h] = _mm256_blendv_epi8(offsets[h], _mm256_set1_epi32(offset),
                                      _mm256_cmpgt_epi32(lane[h], _mm256_set1_epi32(k - 1)));
  }
  __m256i ends[2];
  for (int h = 0; h < 2; ++h) {
    const __m256i after = _mm256_cmpgt_epi32(lane[h], _mm256_set1_epi32(stop - 1));
    ends[h] = _mm256_blendv_epi8(_mm256_add_epi32(sums[h], offsets[h]), _mm256_set1_epi32(INT32_MAX), after);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->endUs + 8 * h), ends[h]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->periodSumUs + 8 * h), sums[h]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->periodUs + 8 * h),
                        _mm256_load_si256(reinterpret_cast<const __m256i*>(per + 8 * h)));
  }
  out->taken = stop;
  out->cuts = 0;
  unsigned inBand = 0;
  for (int h = 0; h < 2; ++h) {
    const __m256i off = _mm256_sub_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(per + 8 * h)),
                                         _mm256_set1_epi32(int32_t(counts.bandLowUs)));
    const __m256i in = _mm256_cmpeq_epi32(_mm256_min_epu32(off, _mm256_set1_epi32(int32_t(counts.bandSpanUs))), off);
    inBand |= lane_bits(in) << (8 * h);
  }
  out->inBand = std::popcount(inBand & ((1u << stop) - 1));
  // Lanes from the last move on hold the last offset; the arrays were stored long before.
  if (stop) {
    out->lastEndUs = sum[stop - 1] + offset;
    out->lastPeriodUs = uint32_t(per[stop - 1]);
  }
  int32_t cut;
  if (!first_cut(*out, counts, &cut)) return;
  const int32_t lastEnd = out->lastEndUs;
  for (int64_t at = cut; at <= lastEnd && out->cuts < CYCLE_BLOCK_CUTS; at += counts.cutStepUs) {
    const __m256i bound = _mm256_set1_epi32(int32_t(at));
    const unsigned before =
        lane_bits(_mm256_cmpgt_epi32(bound, ends[0])) | lane_bits(_mm256_cmpgt_epi32(bound, ends[1])) << 8;
    out->before[out->cuts++] = std::popcount(before);
  }
}

// Byte picks of the 96 bytes of sixteen records into sixteen 32-bit lanes: the ticks,
// and the period in the low half of each lane (the high half zeroed by PERIOD_LOW_HALF).
struct Picks {
  alignas(64) uint8_t ticks[64], period[64];
};
constexpr Picks PICKS_512 = [] {
  Picks p{};
  for (int k = 0; k < CYCLE_BLOCK_RECORDS; ++k)
    for (int i = 0; i < 4; ++i) {
      p.ticks[4 * k + i] = uint8_t(6 * k + i);
      p.period[4 * k + i] = uint8_t(6 * k + 4 + (i & 1));
    }
  return p;
}();
constexpr uint64_t PERIOD_LOW_HALF = 0x3333333333333333;

#define TIRVA_AVX512 "avx512f,avx512bw,avx512vl,avx512vbmi,avx2,bmi,popcnt"

// The lanes from k on.
[[gnu::target(TIRVA_AVX512)]] inline __mmask16 lanes_from(int k) { return __mmask16(0xFFFFu << k); }

// Inclusive prefix sums of sixteen lanes.
[[gnu::target(TIRVA_AVX512)]] inline __m512i prefix_sums_512(__m512i x) {
  const __m512i z = _mm512_setzero_si512();
  x = _mm512_mask_add_epi32(x, lanes_from(1), x, _mm512_maskz_alignr_epi32(0xFFFF, x, z, 15));
  x = _mm512_mask_add_epi32(x, lanes_from(2), x, _mm512_maskz_alignr_epi32(0xFFFF, x, z, 14));
  x = _mm512_mask_add_epi32(x, lanes_from(4), x, _mm512_maskz_alignr_epi32(0xFFFF, x, z, 12));
  return _mm512_mask_add_epi32(x, lanes_from(8), x, _mm512_maskz_alignr_epi32(0xFFFF, x, z, 8));
}

// The same as cycle_block_avx2 with all sixteen lanes in one register and masks for the
// checks.
[[gnu::target(TIRVA_AVX512), gnu::always_inline]] inline void cycle_block_avx512(const uint8_t* recs,
                                                                                 int64_t dayStartUs, int64_t endUs,
                                                                                 uint16_t heldUs, CycleCounts counts,
                                                                                 CycleBlock* out) {
  const uint32_t t0 = ticks_at(recs);
  const int64_t baseUs = dayStartUs + tick_start_us(t0);
  out->baseUs = baseUs;
  if (!block_fits(t0, endUs, baseUs)) return take_none(out, 0);
  // Window starts of ticks t0 + k from that of t0 (lanes past CYCLE_BLOCK_TICKS unused).
  const __m512i k16 = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i rest = _mm512_add_epi32(_mm512_set1_epi32(int32_t((uint64_t(t0) * TICK_REST) % TIMER_HZ_NUM)),
                                        _mm512_mullo_epi32(k16, _mm512_set1_epi32(TICK_REST)));
  __m512i starts = _mm512_mullo_epi32(k16, _mm512_set1_epi32(TICK_WHOLE_US));
  for (int32_t m = 1; m <= 4; ++m)
    starts =
        _mm512_mask_add_epi32(starts, _mm512_cmpgt_epi32_mask(rest, _mm512_set1_epi32(m * int32_t(TIMER_HZ_NUM) - 1)),
                              starts, _mm512_set1_epi32(1));
  const __m512i a = _mm512_loadu_si512(recs), b = _mm512_maskz_loadu_epi32(0x00FF, recs + 64);
  const __m512i ticks = _mm512_permutex2var_epi8(a, _mm512_load_si512(PICKS_512.ticks), b);
  const __m512i per = _mm512_maskz_permutex2var_epi8(PERIOD_LOW_HALF, a, _mm512_load_si512(PICKS_512.period), b);
  const __m512i dt = _mm512_sub_epi32(ticks, _mm512_set1_epi32(int32_t(t0)));
  const __mmask16 dtOk = _mm512_cmple_epu32_mask(dt, _mm512_set1_epi32(CYCLE_BLOCK_TICKS - 1));
  const __mmask16 noValue = _mm512_cmpeq_epi32_mask(per, _mm512_setzero_si512()) |
                            _mm512_cmpeq_epi32_mask(per, _mm512_set1_epi32(PERIOD_NO_VOLTAGE));
  const __m512i sums = prefix_sums_512(per);
  const __m512i lo = _mm512_maskz_permutexvar_epi32(0xFFFF, dt, starts);
  const __m512i hi = _mm512_sub_epi32(
      _mm512_maskz_permutexvar_epi32(0xFFFF, _mm512_add_epi32(dt, _mm512_set1_epi32(1)), starts), _mm512_set1_epi32(1));
  int stop = std::countr_one(unsigned(dtOk & ~noValue));
  const int32_t first = int32_t(endUs - baseUs);
  int32_t offset = first;
  __m512i offsets = _mm512_set1_epi32(first);
  unsigned from = 0;  // lanes before it are placed
  for (;;) {
    const __m512i end = _mm512_add_epi32(sums, offsets);
    unsigned moved = _mm512_cmpgt_epi32_mask(lo, end) | _mm512_cmpgt_epi32_mask(end, hi);
    moved &= (~0u << from) & ((1u << stop) - 1);
    if (!moved) break;
    alignas(64) int32_t perA[CYCLE_BLOCK_RECORDS], sumA[CYCLE_BLOCK_RECORDS], loA[CYCLE_BLOCK_RECORDS],
        hiA[CYCLE_BLOCK_RECORDS];
    _mm512_store_si512(perA, per);
    _mm512_store_si512(sumA, sums);
    _mm512_store_si512(loA, lo);
    _mm512_store_si512(hiA, hi);
    const int k = std::countr_zero(moved);
    if (!move_end(perA, sumA, loA, hiA, k, first, heldUs, &offset)) {
      stop = k;
      break;
    }
    from = unsigned(k) + 1;
    offsets = _mm512_mask_mov_epi32(offsets, lanes_from(k), _mm512_set1_epi32(offset));
  }
  const __m512i ends =
      _mm512_mask_mov_epi32(_mm512_add_epi32(sums, offsets), lanes_from(stop), _mm512_set1_epi32(INT32_MAX));
  _mm512_storeu_si512(out->endUs, ends);
  _mm512_storeu_si512(out->periodSumUs, sums);
  _mm512_storeu_si512(out->periodUs, per);
  out->taken = stop;
  out->cuts = 0;
  const __m512i off = _mm512_sub_epi32(per, _mm512_set1_epi32(int32_t(counts.bandLowUs)));
  const unsigned inBand = _mm512_cmple_epu32_mask(off, _mm512_set1_epi32(int32_t(counts.bandSpanUs)));
  out->inBand = std::popcount(inBand & ((1u << stop) - 1));
  // Out of the registers: a load from the vectors just stored would wait for them.
  if (stop) {
    const __m512i last = _mm512_set1_epi32(stop - 1);
    out->lastEndUs = _mm512_cvtsi512_si32(_mm512_maskz_permutexvar_epi32(0xFFFF, last, ends));
    out->lastPeriodUs = uint32_t(_mm512_cvtsi512_si32(_mm512_maskz_permutexvar_epi32(0xFFFF, last, per)));
  }
  int32_t cut;
  if (!first_cut(*out, counts, &cut)) return;
  const int32_t lastEnd = out->lastEndUs;
  for (int64_t at = cut; at <= lastEnd && out->cuts < CYCLE_BLOCK_CUTS; at += counts.cutStepUs)
    out->before[out->cuts++] = std::popcount(unsigned(_mm512_cmpgt_epi32_mask(_mm512_set1_epi32(int32_t(at)), ends)));
}

[[gnu::target(TIRVA_AVX512)]] void one_block_avx512(const uint8_t* recs, int64_t dayStartUs, int64_t endUs,
                                                    uint16_t heldUs, CycleCounts counts, CycleBlock* out) {
  cycle_block_avx512(recs, dayStartUs, endUs, heldUs, counts, out);
}

[[gnu::target(TIRVA_AVX512)]] int blocks_avx512(const uint8_t* recs, int maxBlocks, int64_t dayStartUs, int64_t endUs,
                                                uint16_t heldUs, CycleCounts counts, CycleBlock* out) {
  return blocks_with(cycle_block_avx512, recs, maxBlocks, dayStartUs, endUs, heldUs, counts, out);
}

[[gnu::target("avx2")]] void one_block_avx2(const uint8_t* recs, int64_t dayStartUs, int64_t endUs, uint16_t heldUs,
                                            CycleCounts counts, CycleBlock* out) {
  cycle_block_avx2(recs, dayStartUs, endUs, heldUs, counts, out);
}

[[gnu::target("avx2")]] int blocks_avx2(const uint8_t* recs, int maxBlocks, int64_t dayStartUs, int64_t endUs,
                                        uint16_t heldUs, CycleCounts counts, CycleBlock* out) {
  return blocks_with(cycle_block_avx2, recs, maxBlocks, dayStartUs, endUs, heldUs, counts, out);
}

struct Kernels {
  void (*one)(const uint8_t*, int64_t, int64_t, uint16_t, CycleCounts, CycleBlock*);
  int (*many)(const uint8_t*, int, int64_t, int64_t, uint16_t, CycleCounts, CycleBlock*);
};

// What the host runs, the widest first.
const Kernels KERNELS[] = {
    {one_block_avx512, blocks_avx512}, {one_block_avx2, blocks_avx2}, {cycle_block_plain, blocks_plain}};
enum { KERNEL_AVX512, KERNEL_AVX2, KERNEL_PLAIN };

bool host_runs(int kernel) {
  __builtin_cpu_init();
  switch (kernel) {
    case KERNEL_AVX512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
             __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
    case KERNEL_AVX2: return __builtin_cpu_supports("avx2");
    default: return true;
  }
}

const Kernels& kernels() {
  static const Kernels& k = []() -> const Kernels& {
    int best = KERNEL_AVX512;
    while (!host_runs(best)) ++best;
    return KERNELS[best];
  }();
  return k;
}

}  // namespace

CycleBlockKernel cycle_block_kernel(int k) {
  for (int v = KERNEL_AVX512; v <= KERNEL_PLAIN; ++v)
    if (host_runs(v) && k-- == 0) return KERNELS[v].one;
  return nullptr;
}

void cycle_block(const uint8_t* recs, int64_t dayStartUs, int64_t endUs, uint16_t heldUs, CycleCounts counts,
                 CycleBlock* out) {
  kernels().one(recs, dayStartUs, endUs, heldUs, counts, out);
}

int cycle_blocks(const uint8_t* recs, int maxBlocks, int64_t dayStartUs, int64_t endUs, uint16_t heldUs,
                 CycleCounts counts, CycleBlock* out) {
  return kernels().many(recs, maxBlocks, dayStartUs, endUs, heldUs, counts, out);
}

#else

CycleBlockKernel cycle_block_kernel(int k) { return k == 0 ? cycle_block_plain : nullptr; }

void cycle_block(const uint8_t* recs, int64_t dayStartUs, int64_t endUs, uint16_t heldUs, CycleCounts counts,
                 CycleBlock* out) {
  cycle_block_plain(recs, dayStartUs, endUs, heldUs, counts, out);
}

int cycle_blocks(const uint8_t* recs, int maxBlocks, int64_t dayStartUs, int64_t endUs, uint16_t heldUs,
                 CycleCounts counts, CycleBlock* out) {
  return blocks_plain(recs, maxBlocks, dayStartUs, endUs, heldUs, counts, out);
}

#endif
