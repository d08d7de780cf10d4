#include "tsr/record/recorder.h"

namespace tsr {

Stamp stamp_of(const pc::LocalTime& t) {
  return {date_key(t.year, t.month, t.day), ticks_of_time_of_day(std::chrono::milliseconds(t.msOfDay))};
}

void recorder_init(Recorder& r, const std::string& dDir, const ResidentParams& p) {
  r = Recorder{};
  r.dDir = dDir;
  r.params = p;
}

bool recorder_cycle(Recorder& r, const Sample& in, Stamp stamp) {
  r.livePeriodUs = in.voltage ? calibrated_period(in.periodUs, r.params.calibrationUs) : PERIOD_NO_VOLTAGE;
  r.liveNoInput = in.voltage ? 0 : 1;
  bool newDay = r.last.date != 0 && stamp.date != r.last.date;
  r.last = stamp;
  if (newDay) {
    recorder_flush(r);
    rules_restart(r.rules);
    r.lastRecordTicks = 0;
  }
  if (r.recordingOff) return false;
  uint16_t period;
  if (!rules_cycle(r.rules, r.params, in, &period)) return false;
  // Within a file ticks never decrease, also when the clock is set back a little.
  uint32_t ticks = stamp.ticks < r.lastRecordTicks ? r.lastRecordTicks : stamp.ticks;
  r.lastRecordTicks = ticks;
  if (r.buffer.size() >= MAX_BUFFERED_RECORDS && !r.replace.on) {
    size_t drop = MAX_BUFFERED_RECORDS / 8;
    r.buffer.erase(r.buffer.begin(), r.buffer.begin() + long(drop));
    r.recordsDropped += drop;
  }
  r.buffer.push_back({stamp.date, {ticks, period}});
  r.lastBufferedUs = period;
  r.lastBufferedNoInput = period == PERIOD_NO_VOLTAGE ? 1 : 0;
  return true;
}

namespace {

constexpr uint32_t LAST_TICKS = UINT32_MAX;

// One day's readings in place of the span's part of that day, up to the last cycle
// measured: a recording stopped early replaces no more than it recorded.
long splice_day(const Recorder& r, DateKey date, const std::vector<FreqRecord>& run) {
  const SpanReplace& s = r.replace;
  uint32_t from = date == s.from.date ? s.from.ticks : 0;
  uint32_t to = date == s.to.date ? s.to.ticks : LAST_TICKS;
  if (date == r.last.date && r.last.ticks < to) to = r.last.ticks;
  return day_file_splice(r.dDir, date, from, to, run.data(), run.size()) == 0 ? long(run.size()) : 0;
}

}  // namespace

int recorder_flush(Recorder& r) {
  size_t done = 0;
  bool failed = false;
  std::vector<FreqRecord> run;
  while (done < r.buffer.size()) {
    DateKey date = r.buffer[done].date;
    if (r.replace.on && date == r.last.date && !r.ended) break;  // the day is not whole yet
    run.clear();
    for (size_t i = done; i < r.buffer.size() && r.buffer[i].date == date; ++i) run.push_back(r.buffer[i].rec);
    long n = r.replace.on ? splice_day(r, date, run) : day_file_append(r.dDir, date, run.data(), run.size());
    if (n > 0) {
      done += size_t(n);
      r.recordsWritten += uint64_t(n);
    }
    if (n < long(run.size())) {
      failed = true;
      r.writeErrno = errno;
      break;
    }
  }
  r.buffer.erase(r.buffer.begin(), r.buffer.begin() + long(done));
  r.writeFailed = failed;
  return failed ? -1 : 0;
}

bool recorder_wants_flush(const Recorder& r) { return r.buffer.size() >= FLUSH_AT_RECORDS && !r.replace.on; }

void recorder_set_recording(Recorder& r, bool on) {
  if (on == !r.recordingOff) return;
  if (on) {
    rules_restart(r.rules);  // the first reading after switching on goes in at once
  } else {
    recorder_flush(r);
  }
  r.recordingOff = !on;
}

uint16_t recorder_status(const Recorder& r) {
  uint16_t s = 0;
  if (r.recordingOff) s |= RES_STATUS_RECORDING_OFF;
  if (r.liveNoInput == 1) s |= RES_STATUS_NO_INPUT;
  if (r.writeFailed) s |= RES_STATUS_WRITE_FAILED;
  return s;
}

}  // namespace tsr
