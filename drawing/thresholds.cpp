/*
 * Reads the start of the settings file and lays its two threshold words over the defaults.
 */
#include "drawing/thresholds.h"

#include <cstddef>

#include "pc/dos.h"

namespace {
constexpr int UPPER_OFFSET = offsetof(Settings, upperThrPeriod), LOWER_OFFSET = offsetof(Settings, lowerThrPeriod);

void word_at(const uint8_t* bytes, int n, int offset, uint16_t* word) {
  // Low byte first: 0x20, 0x4E gives 0x4E20. Unless both bytes were read, the default stays.
  if (n >= offset + 2) *word = uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}
}  // namespace

ThresholdPeriods thresholds_from_ini(const uint8_t* bytes, int n) {
  ThresholdPeriods t;
  word_at(bytes, n, UPPER_OFFSET, &t.upper);
  word_at(bytes, n, LOWER_OFFSET, &t.lower);
  return t;
}

ThresholdPeriods load_thresholds(const char* iniDosPath) {
  uint8_t buf[sizeof(Settings)];
  int32_t n = 0;
  int h = dos::dos_open(iniDosPath, dos::OPEN_READ | dos::SHARE_DENY_NONE);
  if (h >= 0) {
    n = dos::dos_read(h, buf, sizeof buf);
    dos::dos_close(h);
  }
  // A failed open leaves n at 0 and a failed read is turned into 0, so the unfilled buffer is not
  // looked at.
  return thresholds_from_ini(buf, n < 0 ? 0 : n);
}
