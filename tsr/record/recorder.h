// The recorder's working state: parameters, the rules, the live reading, the buffer of
// readings not yet in the day file, and recording on or off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/freq_record.h"
#include "pc/clock.h"
#include "tsr/record/day_file.h"
#include "tsr/record/params.h"
#include "tsr/record/rules.h"

namespace tsr {

// When a cycle was measured: the day (its file) and BIOS ticks since midnight.
struct Stamp {
  DateKey date = 0;
  uint32_t ticks = 0;
};
Stamp stamp_of(const pc::LocalTime& t);

struct Pending {
  DateKey date;
  FreqRecord rec;
};

constexpr size_t FLUSH_AT_RECORDS = 4096;          // a full buffer goes out without waiting
constexpr size_t MAX_BUFFERED_RECORDS = 1u << 20;  // while the disk refuses them

// A recording that takes the place of the readings its span covers: each day's readings
// are held until the day is whole, then written into the day file in that span's place,
// so the file keeps its order and a stop halfway leaves the rest as it was.
struct SpanReplace {
  bool on = false;
  Stamp from, to;  // the span, both included
};

struct Recorder {
  ResidentParams params = RES_DEFAULT_PARAMS;
  RuleState rules;
  bool recordingOff = false;
  std::string dDir;  // the D folder
  // Function 01h: the last measured period with the calibration, and the no-input flag.
  uint16_t livePeriodUs = PERIOD_NO_VOLTAGE;
  uint16_t liveNoInput = RES_NO_READING;  // nothing measured yet
  // Function 02h: the last reading placed in the buffer.
  uint16_t lastBufferedUs = PERIOD_NO_VOLTAGE;
  uint16_t lastBufferedNoInput = 0;
  Stamp last;  // of the last cycle
  uint32_t lastRecordTicks = 0;
  std::vector<Pending> buffer;
  bool writeFailed = false;
  int writeErrno = 0;  // why the last flush failed
  uint64_t recordsWritten = 0;
  uint64_t recordsDropped = 0;
  SpanReplace replace;
  bool ended = false;  // no more cycles come: every day held goes out
};

void recorder_init(Recorder& r, const std::string& dDir, const ResidentParams& p);
// One mains cycle measured at stamp; true when it placed a reading in the buffer. A new
// day flushes the old day's readings and starts the new file with the first reading.
bool recorder_cycle(Recorder& r, const Sample& in, Stamp stamp);
// Writes the buffer out; 0, or -1 when some readings could not be written (kept).
int recorder_flush(Recorder& r);
bool recorder_wants_flush(const Recorder& r);
void recorder_set_recording(Recorder& r, bool on);
uint16_t recorder_status(const Recorder& r);

}  // namespace tsr
