/*
 * Passes readings from one writer to its readers through a ring of atomic slots, and formats
 * readings and status as JSON in server-sent events. web_live_push fills a slot and then raises
 * written. A reader keeps its own cursor, which web_live_take moves on, so a slow reader loses
 * readings instead of holding up the writer.
 */
#include "web/web_live.h"

#include <algorithm>
#include <cstdio>

#include "common/freq_record.h"
#include "web/web_request.h"

namespace web {
namespace {

constexpr int64_t MS_PER_DAY = 86400000;
// Shifts a signed offset into the unsigned 32-bit range: 3600 is stored as 2147487248 and -3600 as
// 2147480048.
constexpr uint64_t OFFSET_BIAS = uint64_t(1) << 31;

uint64_t pack(const WebReading& r) {
  // Period in bits 0 to 15, the no-input flag in bit 16, the biased offset in bits 32 to 63.
  // unpack must mirror any change here.
  return uint64_t(r.periodUs) | uint64_t(r.noInput) << 16 |
         (uint64_t(int64_t(r.utcOffsetSec) + int64_t(OFFSET_BIAS))) << 32;
}
WebReading unpack(int64_t ms, uint64_t rest) {
  WebReading r;
  r.standardMs = ms;
  r.periodUs = uint16_t(rest);
  r.noInput = (rest >> 16 & 1) != 0;
  r.utcOffsetSec = int32_t(int64_t(rest >> 32) - int64_t(OFFSET_BIAS));
  return r;
}

// Rounds towards minus infinity, where C++ division rounds towards zero. For -1 ms the day is -1
// and the rest 86399999 ms, so format_ms gives 23:59:59.999 of the day before 1970 instead of a
// negative time.
int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// "YYYY-MM-DDTHH:MM:SS.mmm" of ms since 1970 (taken as UTC).
void format_ms(int64_t ms, char* out, size_t size) {
  int64_t day = floor_div(ms, MS_PER_DAY);
  int64_t in = ms - day * MS_PER_DAY;
  CivilDate d = civil_date_of(std::chrono::days(day));
  std::snprintf(out, size, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year, d.month, d.day, int(in / 3600000),
                int(in / 60000 % 60), int(in / 1000 % 60), int(in % 1000));
}

// Decimals: 3 for hertz, 4 for ratios; an exponent for the clock's small ratio.
enum NumberForm { HZ, RATIO, SMALL };
void add_number(std::string& s, const char* key, double v, NumberForm form) {
  char num[64];
  if (form == HZ)
    std::snprintf(num, sizeof num, "%.3f", v);
  else if (form == RATIO)
    std::snprintf(num, sizeof num, "%.4f", v);
  else
    std::snprintf(num, sizeof num, "%.3e", v);
  // Begins with a comma, so the object must already hold a member; web_status_json writes station
  // first for this.
  s += ",\"";
  s += key;
  s += "\":";
  s += num;
}

void add_bool(std::string& s, const char* key, bool v) {
  s += ",\"";
  s += key;
  s += v ? "\":true" : "\":false";
}

}  // namespace

void web_live_push(WebLiveRing& r, const WebReading& reading) {
  // Only one thread may push: the count is read here and stored back later as separate steps, so
  // two writers could pick the same slot.
  uint64_t n = r.written.load(std::memory_order_relaxed);
  WebLiveRing::Slot& s = r.slots[n % WebLiveRing::SLOTS];
  s.ms.store(reading.standardMs, std::memory_order_relaxed);
  s.rest.store(pack(reading), std::memory_order_relaxed);
  // The release pairs with the acquire load in web_live_take: a reader that sees the new count
  // also sees the slot written before it.
  r.written.store(n + 1, std::memory_order_release);
}

uint64_t web_live_take(const WebLiveRing& r, uint64_t* next, std::vector<WebReading>& out) {
  uint64_t end = r.written.load(std::memory_order_acquire);
  uint64_t lost = 0;
  // Slots the writer may be filling again are not read: half the ring is kept clear.
  constexpr uint64_t SAFE = WebLiveRing::SLOTS / 2;
  // With 8 slots, SAFE is 4: a cursor at 2 and an end of 10 give 4 lost readings, and reading
  // resumes at 6. The difference is unsigned, so the cursor must not be ahead of written.
  if (end - *next > SAFE) {
    lost = end - SAFE - *next;
    *next = end - SAFE;
  }
  // out may already hold earlier readings; the erase below counts from here to leave them alone.
  size_t base = out.size();
  for (uint64_t k = *next; k < end; ++k) {
    const WebLiveRing::Slot& s = r.slots[k % WebLiveRing::SLOTS];
    out.push_back(unpack(s.ms.load(std::memory_order_relaxed), s.rest.load(std::memory_order_relaxed)));
  }
  // Slots the writer came round to while they were read are dropped again.
  std::atomic_thread_fence(std::memory_order_acquire);
  uint64_t after = r.written.load(std::memory_order_relaxed);
  if (after > WebLiveRing::SLOTS && after - WebLiveRing::SLOTS > *next) {
    uint64_t bad = std::min(after - WebLiveRing::SLOTS - *next, end - *next);
    out.erase(out.begin() + std::ptrdiff_t(base), out.begin() + std::ptrdiff_t(base + bad));
    lost += bad;
  }
  *next = end;
  return lost;
}

uint64_t web_live_now(const WebLiveRing& r) { return r.written.load(std::memory_order_acquire); }

std::string web_json_string(const std::string& text) {
  std::string s = "\"";
  // As unsigned char, bytes from 0x80 up are not negative and so not taken for control characters;
  // UTF-8 text passes unchanged.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      s += '\\';
      s += char(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      s += esc;
    } else {
      s += char(c);
    }
  }
  return s + "\"";
}

std::string web_status_json(const WebStatus& st) {
  std::string s = "{\"station\":" + web_json_string(st.station);
  add_number(s, "upperHz", st.upperHz, HZ);
  add_number(s, "lowerHz", st.lowerHz, HZ);
  add_number(s, "nominalHz", st.nominalHz, HZ);
  add_bool(s, "recordingOn", st.recordingOn);
  add_bool(s, "noInput", st.noInput);
  add_bool(s, "haveReading", st.haveReading);
  add_bool(s, "live", st.live);
  // The level and clock members are absent for a source that is not live, so whoever reads the
  // JSON has to expect them missing.
  if (st.live) {
    add_number(s, "signalLevelRatio", st.signalLevelRatio, RATIO);
    add_bool(s, "clockMeasured", st.clockMeasured);
    if (st.clockMeasured) add_number(s, "clockCorrectionRatio", st.clockCorrectionRatio, SMALL);
  }
  add_bool(s, "lastWriteOk", st.lastWriteOk);
  s += ",\"readingsRecorded\":" + std::to_string(st.readingsRecorded);
  s += ",\"today\":" + web_json_string(st.today) + "}";
  return s;
}

std::string web_sse_status(const WebStatus& s) { return "event: status\ndata: " + web_status_json(s) + "\n\n"; }

std::string web_sse_reading(const WebReading& r) {
  char local[40], utc[40], hz[24] = "null", line[256];
  format_ms(r.standardMs, local, sizeof local);
  // standardMs is local standard time, so the offset is taken off: 12:00 at +3600 s is 11:00 UTC.
  format_ms(r.standardMs - int64_t(r.utcOffsetSec) * 1000, utc, sizeof utc);
  // The sign is printed apart from the digits, so the division needs the magnitude: -12600 becomes
  // -03:30.
  int off = r.utcOffsetSec < 0 ? -r.utcOffsetSec : r.utcOffsetSec;
  bool real = !r.noInput && r.periodUs != 0 && r.periodUs != PERIOD_NO_VOLTAGE;
  if (real) std::snprintf(hz, sizeof hz, "%.4f", period_to_hz(r.periodUs));
  int n = std::snprintf(line, sizeof line,
                        "event: reading\ndata: {\"time\":\"%s%c%02d:%02d\",\"utc\":\"%sZ\",\"periodUs\":%u,\"hz\":%s,"
                        "\"noInput\":%s}\n\n",
                        local, r.utcOffsetSec < 0 ? '-' : '+', off / 3600, off / 60 % 60, utc, unsigned(r.periodUs), hz,
                        r.noInput ? "true" : "false");
  return std::string(line, size_t(n));
}

}  // namespace web
