// The recorder's state as Prometheus metrics (text exposition format 0.0.4): a plain
// snapshot the recording loop fills, and a pure renderer of the page.
#pragma once

#include <cstdint>
#include <string>

#include "tsr/record/day_file.h"
#include "tsr/record/recorder.h"
#include "tsr/service/live_grid.h"

namespace tsr {

struct MetricsSnapshot {
  bool haveReading = false;  // false: nothing measured yet, or the voltage is lost
  double frequencyHz = 0;    // the last measured (calibrated) reading
  bool voltagePresent = false;
  bool recordingOn = false;
  uint64_t readingsRecorded = 0;  // placed in the buffer since start
  uint64_t readingsWritten = 0;   // of them, in the day files
  uint64_t readingsPending = 0;   // still in the buffer
  uint64_t readingsDropped = 0;   // of them, dropped from a full buffer while the disk refused
  bool lastWriteOk = true;
  DateKey today = 0;                                // the day of the last cycle: its file is today's
  uint16_t upperThrPeriod = 0, lowerThrPeriod = 0;  // the thresholds, as periods
  // A live source (sound card, serial sensor): how its input is doing.
  bool live = false;
  bool signalLevelKnown = false;  // a sound input; a serial sensor measures no amplitude
  double signalLevelRatio = 0;    // the fundamental's amplitude, of full scale
  bool clockMeasured = false;
  double clockCorrectionRatio = 0;  // capture clock against the system clock (+: fast)
  // What the input went through since the start.
  uint64_t captureOverruns = 0;
  uint64_t inputLosses = 0;
  uint64_t inputReopens = 0;
  uint64_t serialGarbageLines = 0;
  // The grid's figures of the live cycles, and the extremes since the last page.
  LiveGridFigures grid;
};

MetricsSnapshot metrics_snapshot(const Recorder& r);
// The page; dayFileBytes < 0 when today's file is not there (yet).
std::string metrics_render(const MetricsSnapshot& s, int64_t dayFileBytes);

}  // namespace tsr
