/*
 * Reads the recorder's settings file and derives from it how long a pause in the readings counts
 * as silence. load_thresholds reads at most one Settings image and hands the bytes to
 * thresholds_from_ini, which replaces only the defaults those bytes reach. silence_seconds then
 * works on the result.
 */
#include "drawing/thresholds.h"

#include <algorithm>
#include <cstddef>

#include "common/timeline.h"
#include "drawing/selection.h"
#include "pc/dos.h"

namespace {
constexpr int UPPER_OFFSET = offsetof(Settings, upperThrPeriod), LOWER_OFFSET = offsetof(Settings, lowerThrPeriod);
constexpr int DEVIATION_OFFSET = offsetof(Settings, deviationUs);
constexpr int RATE_IN_OFFSET = offsetof(Settings, rateInCycles), RATE_OUT_OFFSET = offsetof(Settings, rateOutCycles);
constexpr uint32_t CYCLES_PER_SECOND = 50;
constexpr uint32_t INTERVALS_BEFORE_SILENCE = 3;  // a reading or two may be left out as too like the last

// Low byte first: 0x20, 0x4E gives 0x4E20, or 20000. If the bytes end before the word does, it
// keeps its default.
void word_at(const uint8_t* bytes, int n, int offset, uint16_t* word) {
  if (n >= offset + 2) *word = uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}
}  // namespace

ThresholdPeriods thresholds_from_ini(const uint8_t* bytes, int n) {
  ThresholdPeriods t;
  t.known = n > 0;
  word_at(bytes, n, DEVIATION_OFFSET, &t.deviationUs);
  word_at(bytes, n, UPPER_OFFSET, &t.upper);
  word_at(bytes, n, LOWER_OFFSET, &t.lower);
  word_at(bytes, n, RATE_IN_OFFSET, &t.rateInCycles);
  word_at(bytes, n, RATE_OUT_OFFSET, &t.rateOutCycles);
  return t;
}

uint32_t silence_seconds(const ThresholdPeriods& t) {
  uint32_t slower = std::max(t.rateInCycles, t.rateOutCycles);
  const uint32_t least =
      !t.known || t.deviationUs > 0 ? uint32_t(LIKE_READINGS_HOLD_US / US_PER_S) : MIN_SILENCE_SECONDS;
  // Multiplying before dividing keeps part seconds: 75 cycles give 225 / 50 = 4, not 3.
  return std::max(least, INTERVALS_BEFORE_SILENCE * slower / CYCLES_PER_SECOND);
}

ThresholdPeriods load_thresholds(const char* iniDosPath) {
  uint8_t buf[sizeof(Settings)];
  int32_t n = 0;
  int h = dos::dos_open(iniDosPath, dos::OPEN_READ | dos::SHARE_DENY_NONE);
  if (h >= 0) {
    n = dos::dos_read(h, buf, sizeof buf);
    dos::dos_close(h);
  }
  ThresholdPeriods t = thresholds_from_ini(buf, n < 0 ? 0 : n);
  // A file that opened counts as known even when it is empty or the read failed.
  t.known = h >= 0;
  return t;
}
