/*
 * Builds the metrics page in two steps: metrics_snapshot copies the recorder's state into plain
 * values, and metrics_render turns such a copy into text without touching the recorder. The
 * metrics pass through gauge or counter, which format the number and let sample add the describing
 * lines. The snapshot leaves the grid and live input figures at their defaults, so its caller has
 * to fill them in before rendering.
 */
#include "tsr/service/metrics.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace tsr {
namespace {

// One metric takes three lines, such as "# HELP x text", "# TYPE x gauge" and "x 1". Nothing is
// escaped here, so a help text must hold no line break or backslash.
void sample(std::string& out, const char* name, const char* type, const char* help, const char* value) {
  out +=
      std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + name + " " + value + "\n";
}

void gauge(std::string& out, const char* name, const char* help, double value) {
  char text[64];
  // printf may spell this value nan or -nan, so the page's NaN is written out by hand. Other
  // values keep ten significant digits: 12345678901 becomes 1.23456789e+10.
  if (std::isnan(value))
    std::snprintf(text, sizeof text, "NaN");
  else
    std::snprintf(text, sizeof text, "%.10g", value);
  sample(out, name, "gauge", help, text);
}

// Counted in whole numbers, written out to the last digit.
void counter(std::string& out, const char* name, const char* help, uint64_t value) {
  // The largest 64-bit value has 20 digits, so it fits with its terminator. Passing it through a
  // double would lose single units above 2 to the power 53.
  char text[24];
  std::snprintf(text, sizeof text, "%" PRIu64, value);
  sample(out, name, "counter", help, text);
}

}  // namespace

MetricsSnapshot metrics_snapshot(const Recorder& r) {
  MetricsSnapshot s;
  s.voltagePresent = r.liveNoInput == 0;
  // A period of 0 would divide by zero in the next step, and PERIOD_NO_VOLTAGE is a marker, not a
  // duration.
  s.haveReading = s.voltagePresent && r.livePeriodUs != 0 && r.livePeriodUs != PERIOD_NO_VOLTAGE;
  // The period is in microseconds: 20000 gives 50 Hz, 20040 about 49.90 Hz.
  if (s.haveReading) s.frequencyHz = 1000000.0 / r.livePeriodUs;
  s.recordingOn = !r.recordingOff;
  // Every reading recorded is written, still buffered, or was dropped while the disk refused.
  s.readingsRecorded = r.recordsWritten + r.buffer.size() + r.recordsDropped;
  s.readingsWritten = r.recordsWritten;
  s.readingsPending = r.buffer.size();
  s.readingsDropped = r.recordsDropped;
  s.lastWriteOk = !r.writeFailed;
  s.today = r.last.date;
  s.upperThrPeriod = r.params.upperThrPeriod;
  s.lowerThrPeriod = r.params.lowerThrPeriod;
  return s;
}

std::string metrics_render(const MetricsSnapshot& s, int64_t dayFileBytes) {
  std::string out;
  out.reserve(2048);
  // NaN keeps a missing reading apart from a measured value; 0 would look like a real frequency.
  double hz = s.haveReading ? s.frequencyHz : NAN;
  gauge(out, "tirva_frequency_hertz", "Last measured mains frequency, with the calibration; NaN without a reading.",
        hz);
  gauge(out, "tirva_frequency_hz", "Deprecated, goes in the next release: tirva_frequency_hertz, the same value.", hz);
  gauge(out, "tirva_voltage_present", "1 while the input voltage is present.", s.voltagePresent);
  gauge(out, "tirva_recording_on", "1 while recording is switched on.", s.recordingOn);
  counter(out, "tirva_readings_recorded_total", "Readings recorded since the recorder started.", s.readingsRecorded);
  counter(out, "tirva_readings_written_total", "Readings written to the day files since the recorder started.",
          s.readingsWritten);
  gauge(out, "tirva_readings_pending", "Readings recorded but not yet written.", double(s.readingsPending));
  counter(out, "tirva_readings_dropped_total",
          "Readings dropped unwritten from a full buffer while the day file could not be written.", s.readingsDropped);
  gauge(out, "tirva_day_file_bytes", "Size of today's day file.", dayFileBytes < 0 ? 0.0 : double(dayFileBytes));
  gauge(out, "tirva_last_write_ok", "1 when the last write to the day file succeeded.", s.lastWriteOk);
  // Each figure has its own flag because they come and go separately: after a long pause the rate
  // is unknown again while the grid time still stands.
  const LiveGridFigures& g = s.grid;
  gauge(out, "tirva_rocof_hertz_per_second",
        "Rate of change of frequency: the last 500 ms against the 500 ms before; NaN without both.",
        g.haveRocof ? g.rocofHzPerS : NAN);
  gauge(out, "tirva_grid_time_deviation_seconds",
        "How far a clock driven by the measured cycles runs ahead of real time since the recorder started "
        "(or the day of --grid-time-from).",
        g.haveGridTime ? g.gridTimeS : NAN);
  gauge(out, "tirva_frequency_lowest_hertz", "Lowest reading since this page was last read; NaN without one.",
        g.haveExtremes ? g.lowestHz : NAN);
  gauge(out, "tirva_frequency_highest_hertz", "Highest reading since this page was last read; NaN without one.",
        g.haveExtremes ? g.highestHz : NAN);
  // For a source that is not live these metrics are left off the page altogether, so zeros are not
  // mistaken for a healthy input. Within the block, an unknown signal level or clock correction is
  // likewise omitted, not shown as NaN.
  if (s.live) {
    if (s.signalLevelKnown)
      gauge(out, "tirva_signal_level_ratio", "Amplitude of the mains fundamental at the input, of full scale.",
            s.signalLevelRatio);
    if (s.clockMeasured)
      gauge(out, "tirva_clock_correction_ratio",
            "Measured rate of the capture clock against the system clock, minus 1.", s.clockCorrectionRatio);
    counter(out, "tirva_capture_overruns_total",
            "Capture overruns of the sound card recovered from; the samples of each are lost.", s.captureOverruns);
    counter(out, "tirva_input_losses_total", "Times the input device went away.", s.inputLosses);
    counter(out, "tirva_input_reopens_total", "Times the input device came back after it had been open.",
            s.inputReopens);
    counter(out, "tirva_serial_garbage_lines_total", "Lines from the serial sensor that were no reading.",
            s.serialGarbageLines);
  }
  return out;
}

}  // namespace tsr
