#include "tsr/service/metrics.h"

#include <cmath>
#include <cstdio>

namespace tsr {
namespace {

enum MetricType { GAUGE, COUNTER };

void metric(std::string& out, const char* name, MetricType type, const char* help, double value) {
  char line[64];
  if (std::isnan(value))
    std::snprintf(line, sizeof line, "NaN");
  else
    std::snprintf(line, sizeof line, "%.10g", value);
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + (type == GAUGE ? " gauge\n" : " counter\n") +
         name + " " + line + "\n";
}

}  // namespace

MetricsSnapshot metrics_snapshot(const Recorder& r) {
  MetricsSnapshot s;
  s.voltagePresent = r.liveNoInput == 0;
  s.haveReading = s.voltagePresent && r.livePeriodUs != 0 && r.livePeriodUs != PERIOD_NO_VOLTAGE;
  if (s.haveReading) s.frequencyHz = 1000000.0 / r.livePeriodUs;
  s.recordingOn = !r.recordingOff;
  // Every reading recorded is written, still buffered, or was dropped while the disk refused.
  s.readingsRecorded = r.recordsWritten + r.buffer.size() + r.recordsDropped;
  s.readingsWritten = r.recordsWritten;
  s.readingsPending = r.buffer.size();
  s.lastWriteOk = !r.writeFailed;
  s.today = r.last.date;
  return s;
}

std::string metrics_render(const MetricsSnapshot& s, int64_t dayFileBytes) {
  std::string out;
  out.reserve(2048);
  metric(out, "tirva_frequency_hz", GAUGE,
         "Last measured mains frequency, with the calibration; NaN without a reading.",
         s.haveReading ? s.frequencyHz : NAN);
  metric(out, "tirva_voltage_present", GAUGE, "1 while the input voltage is present.", s.voltagePresent);
  metric(out, "tirva_recording_on", GAUGE, "1 while recording is switched on.", s.recordingOn);
  metric(out, "tirva_readings_recorded_total", COUNTER, "Readings recorded since the recorder started.",
         double(s.readingsRecorded));
  metric(out, "tirva_readings_written_total", COUNTER, "Readings written to the day files since the recorder started.",
         double(s.readingsWritten));
  metric(out, "tirva_readings_pending", GAUGE, "Readings recorded but not yet written.", double(s.readingsPending));
  metric(out, "tirva_day_file_bytes", GAUGE, "Size of today's day file.",
         dayFileBytes < 0 ? 0.0 : double(dayFileBytes));
  metric(out, "tirva_last_write_ok", GAUGE, "1 when the last write to the day file succeeded.", s.lastWriteOk);
  if (s.live) {
    metric(out, "tirva_signal_level_ratio", GAUGE, "Amplitude of the mains fundamental at the input, of full scale.",
           s.signalLevelRatio);
    if (s.clockMeasured)
      metric(out, "tirva_clock_correction_ratio", GAUGE,
             "Measured rate of the capture clock against the system clock, minus 1.", s.clockCorrectionRatio);
  }
  return out;
}

}  // namespace tsr
