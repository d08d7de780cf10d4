// The live side of the page: the readings as the recording loop measures them, passed to
// the server through a ring that the loop writes without ever waiting (a reader that
// falls behind loses the oldest readings, the loop never slows), and their renderings
// as Server-Sent Events.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace web {

// One measured cycle.
struct WebReading {
  int64_t standardMs = 0;    // ms since 1970 in local standard time (as if it were UTC)
  int32_t utcOffsetSec = 0;  // standard time minus UTC
  uint16_t periodUs = 0;     // calibrated; meaningless with noInput
  bool noInput = false;      // the input voltage is lost
};

// One writer, one reader. Slots are atomics: the reader takes a slot and checks by the
// writer's count that it was not overwritten meanwhile.
struct WebLiveRing {
  static constexpr uint64_t SLOTS = 4096;  // 80 s of cycles
  struct Slot {
    std::atomic<int64_t> ms{0};
    std::atomic<uint64_t> rest{0};  // period | noInput << 16 | (offset + 2^31) << 32
  };
  Slot slots[SLOTS];
  std::atomic<uint64_t> written{0};
};

// The writer: never blocks.
void web_live_push(WebLiveRing& r, const WebReading& reading);
// The reader: the readings after *next (a count of the writer's), into out; *next moves
// on. Readings already overwritten are skipped; returns how many were lost so.
uint64_t web_live_take(const WebLiveRing& r, uint64_t* next, std::vector<WebReading>& out);
// Where a reader starts to get the readings from now on.
uint64_t web_live_now(const WebLiveRing& r);

// The recorder's state as the page shows it beside the readings.
struct WebStatus {
  std::string station;              // name.txt, UTF-8
  double upperHz = 0, lowerHz = 0;  // the thresholds
  double nominalHz = 50;
  bool recordingOn = false;
  bool noInput = false;
  bool haveReading = false;
  bool live = false;            // a sound card or a serial sensor
  double signalLevelRatio = 0;  // live: the fundamental's amplitude, of full scale
  bool clockMeasured = false;
  double clockCorrectionRatio = 0;  // live: capture clock against the system clock, minus 1
  bool lastWriteOk = true;
  uint64_t readingsRecorded = 0;
  std::string today;  // YYYY-MM-DD of the last cycle, standard time
};

// {"station":...,"upperHz":...,...} as /api/status and the "status" event carry it.
std::string web_status_json(const WebStatus& s);
// "event: status\ndata: {...}\n\n"
std::string web_sse_status(const WebStatus& s);
// "event: reading\ndata: {"time":"2024-01-31T12:00:00.020+02:00","utc":"2024-01-31T10:00:00.020Z",
// "periodUs":20000,"hz":50.0000,"noInput":false}\n\n" (hz null without input).
std::string web_sse_reading(const WebReading& r);
// A JSON string literal of UTF-8 text (quotes and control bytes escaped).
std::string web_json_string(const std::string& text);

}  // namespace web
