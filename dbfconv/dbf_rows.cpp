#include "dbfconv/dbf_rows.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/freq_record.h"
#include "dbfconv/dbf_table.h"

namespace {

struct DigitPairs {
  char pair[100][2];
  constexpr DigitPairs() : pair() {
    for (int i = 0; i < 100; ++i) {
      pair[i][0] = char('0' + i / 10);
      pair[i][1] = char('0' + i % 10);
    }
  }
};
constexpr DigitPairs PAIRS;

// Copies the first `width` bytes of text, 0-padded, as the fixed-width fields want.
void put_field(const char* text, size_t len, char* out, size_t width) {
  size_t n = len < width ? len : width;
  std::memcpy(out, text, n);
  std::memset(out + n, 0, width - n);
}

}  // namespace

uint32_t dbf_ticks_to_seconds(uint32_t ticks) {
  // Exact: no value comes close enough to a half for the floating-point form to differ.
  return ticks_to_nearest_second(ticks);
}

void dbf_time_text(uint32_t ticks, char out[8]) {
  uint32_t s = dbf_ticks_to_seconds(ticks);
  uint32_t h = s / 3600, m = s % 3600 / 60, sec = s % 60;
  if (h < 100) {
    std::memcpy(out, PAIRS.pair[h], 2);
    out[2] = ':';
    std::memcpy(out + 3, PAIRS.pair[m], 2);
    out[5] = ':';
    std::memcpy(out + 6, PAIRS.pair[sec], 2);
    return;
  }
  // Ticks far past the end of a day (a damaged file): three or more hour digits,
  // cut to the column's width.
  char buf[32];
  int len = std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", unsigned(h), unsigned(m), unsigned(sec));
  put_field(buf, size_t(len), out, 8);
}

void dbf_freq_text(uint16_t periodUs, char out[6]) {
  // Millihertz rounded as printf rounds: to nearest, an exact half to even (the
  // halves that occur, 1024, 5120 and 25600 µs, are exact in binary too).
  uint32_t milli = 99999;
  if (periodUs != 0) {
    uint32_t q = 1000000000u / periodUs, r = 1000000000u % periodUs;
    if (2 * r > periodUs || (2 * r == periodUs && (q & 1))) ++q;
    milli = q;
  }
  char buf[16];
  char* p = buf + sizeof buf;
  uint32_t frac = milli % 1000, whole = milli / 1000;
  *--p = char('0' + frac % 10);
  *--p = char('0' + frac / 10 % 10);
  *--p = char('0' + frac / 100);
  *--p = '.';
  do {
    *--p = char('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  put_field(p, size_t(buf + sizeof buf - p), out, 6);
}

const FreqTextTable& freq_text_table() {
  static const std::unique_ptr<FreqTextTable> table = [] {
    auto t = std::make_unique<FreqTextTable>();
    for (uint32_t p = 0; p < 65536; ++p) {
      dbf_freq_text(uint16_t(p), t->text[p]);
      t->text[p][6] = t->text[p][7] = 0;
    }
    return t;
  }();
  return *table;
}

namespace {

uint64_t load8(const void* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void store8(void* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Byte k of a little-endian word is the k-th byte in memory; the rows are built as
// two words: ' ' + time[0..6] at the row's start, time[7] + frequency at byte 8.
static_assert(std::endian::native == std::endian::little);

}  // namespace

void dbf_format_rows(const uint8_t* records, uint32_t n, uint8_t* out) {
  const FreqTextTable& freq = freq_text_table();
  // Readings come in time order, many in the same second: the time part is rebuilt
  // only when the second changes. (The seconds are computed every time: a
  // multiplication is cheaper than a branch on ticks, which change at random.)
  uint32_t lastSecond = 0;
  char text[8];
  dbf_time_text(0, text);
  uint64_t head = ' ' | load8(text) << 8, timeTail = uint8_t(text[7]);
  for (uint32_t i = 0; i < n; ++i, records += sizeof(FreqRecord), out += DBF_RECORD_SIZE) {
    FreqRecord r = freq_record_from_bytes(records);
    uint32_t second = dbf_ticks_to_seconds(r.ticks);
    if (second != lastSecond) {
      lastSecond = second;
      dbf_time_text(r.ticks, text);
      head = ' ' | load8(text) << 8;
      timeTail = uint8_t(text[7]);
    }
    store8(out, head);
    store8(out + 8, timeTail | load8(freq.text[r.periodUs]) << 8);
  }
}
