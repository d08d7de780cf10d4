/*
 * Overlays the parameter words found in the recorder's settings file on the initial values, and
 * derives the hold rule from the result.
 */
#include "report/recorder_rules.h"

#include <algorithm>
#include <cstring>

#include "pc/dos.h"

RecorderRules recorder_rules_from_bytes(const uint8_t* bytes, int n) {
  RecorderRules r;
  r.known = n > 0;
  for (const ResidentParamWord& w : RES_PARAM_WORDS) {
    // A word not wholly read keeps its initial value: with n = 5, one at offset 4 is skipped.
    if (n < int(w.offset) + 2) continue;
    const uint16_t v = uint16_t(bytes[w.offset] | bytes[w.offset + 1] << 8);
    std::memcpy(reinterpret_cast<uint8_t*>(&r.params) + w.offset, &v, sizeof v);
  }
  return r;
}

RecorderRules recorder_rules_load(const char* iniDosPath) {
  uint8_t buf[sizeof(Settings)];
  int32_t n = -1;
  const int h = dos::dos_open(iniDosPath, dos::OPEN_READ | dos::SHARE_DENY_NONE);
  if (h >= 0) {
    n = dos::dos_read(h, buf, sizeof buf);
    dos::dos_close(h);
  }
  if (n < 0) return RecorderRules{};
  RecorderRules r = recorder_rules_from_bytes(buf, n);
  // An empty file (n = 0) counts as known too; only a failed open or read does not.
  r.known = true;
  return r;
}

HoldRule recorder_hold_rule(const RecorderRules& r) { return hold_rule_of(r.params, r.known); }
