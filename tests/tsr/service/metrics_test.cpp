// The metrics page against the recorder it describes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "tests/pc/mux/server_fixture.h"
#include "tsr/service/metrics_server.h"
#include "tsr/record/recorder.h"

namespace {

// name -> value of every sample line on the page; also checks each one has HELP and TYPE.
std::map<std::string, double> samples(const std::string& page) {
  std::map<std::string, double> out;
  std::istringstream in(page);
  // The names from the last HELP and TYPE lines stay in force until the next ones, so a sample
  // placed under another metric's header fails the comparison below.
  std::string line, help, type;
  while (std::getline(in, line)) {
    if (line.rfind("# HELP ", 0) == 0)
      help = line.substr(7, line.find(' ', 7) - 7);
    else if (line.rfind("# TYPE ", 0) == 0)
      type = line.substr(7, line.find(' ', 7) - 7);
    else {
      std::string name = line.substr(0, line.find(' '));
      EXPECT_EQ(help, name);
      EXPECT_EQ(type, name);
      // std::stod also accepts "NaN", which lets the tests check figures that are present but have
      // no value.
      out[name] = std::stod(line.substr(line.find(' ') + 1));
    }
  }
  return out;
}

TEST(Metrics, PageFollowsTheRecorder) {
  TempDir dir;
  tsr::Recorder rec;
  //                                    dev  upper  lower  out in cal noise
  tsr::recorder_init(rec, dir.path() + "/D", {0, 20000, 20325, 1, 1, -10, 0});
  const tsr::DateKey day = tsr::date_key(2024, 3, 31);
  // Five readings are flushed and three more follow without a flush, so the page must show 8
  // recorded, 5 written and 3 pending.
  for (uint32_t t = 0; t < 5; ++t) tsr::recorder_cycle(rec, {true, 20010}, {day, t});
  ASSERT_EQ(tsr::recorder_flush(rec), 0);
  for (uint32_t t = 5; t < 8; ++t) tsr::recorder_cycle(rec, {true, 20010}, {day, t});

  tsr::MetricsSnapshot s = tsr::metrics_snapshot(rec);
  // The snapshot does not carry the size of the day file; the caller looks it up and hands it to
  // metrics_render.
  struct stat st {};
  ASSERT_EQ(stat(tsr::day_file_path(rec.dDir, day).c_str(), &st), 0);
  std::map<std::string, double> m = samples(tsr::metrics_render(s, st.st_size));
  EXPECT_DOUBLE_EQ(m["tirva_frequency_hertz"], 50.0);  // 20010 us with -10 us calibration
  EXPECT_DOUBLE_EQ(m["tirva_frequency_hz"], 50.0);     // the old name, for one release
  EXPECT_NE(tsr::metrics_render(s, st.st_size).find("# HELP tirva_frequency_hz Deprecated"), std::string::npos);
  EXPECT_EQ(m["tirva_voltage_present"], 1);
  EXPECT_EQ(m["tirva_recording_on"], 1);
  EXPECT_EQ(m["tirva_readings_recorded_total"], 8);
  EXPECT_EQ(m["tirva_readings_written_total"], 5);
  EXPECT_EQ(m["tirva_readings_pending"], 3);
  EXPECT_EQ(m["tirva_day_file_bytes"], 5 * 6);
  EXPECT_EQ(m["tirva_last_write_ok"], 1);
  // Absence is asked with count(), because m[...] would insert the missing name with the value 0.
  EXPECT_EQ(m.count("tirva_signal_level_ratio"), 0u);  // not a live source
  EXPECT_EQ(m.count("tirva_input_losses_total"), 0u);
  EXPECT_EQ(m["tirva_readings_dropped_total"], 0);
  // These names must be on the page with NaN as their value. A missing one would read as 0 here
  // and fail too.
  for (const char* name : {"tirva_rocof_hertz_per_second", "tirva_grid_time_deviation_seconds",
                           "tirva_frequency_lowest_hertz", "tirva_frequency_highest_hertz"})
    EXPECT_TRUE(std::isnan(m[name])) << name;  // no live cycles gathered
  // Flags stand in front of the figures they make valid: -0.125 Hz/s, then 1.5 s, then the lowest
  // and highest frequency. All of these are exact in binary, so printing and parsing them loses
  // nothing.
  s.grid = {true, -0.125, true, 1.5, true, 49.75, 50.25};
  m = samples(tsr::metrics_render(s, st.st_size));
  EXPECT_DOUBLE_EQ(m["tirva_rocof_hertz_per_second"], -0.125);
  EXPECT_DOUBLE_EQ(m["tirva_grid_time_deviation_seconds"], 1.5);
  EXPECT_DOUBLE_EQ(m["tirva_frequency_lowest_hertz"], 49.75);
  EXPECT_DOUBLE_EQ(m["tirva_frequency_highest_hertz"], 50.25);

  // Voltage lost and recording switched off.
  tsr::recorder_cycle(rec, {false, 0}, {day, 9});
  tsr::recorder_set_recording(rec, false);
  m = samples(tsr::metrics_render(tsr::metrics_snapshot(rec), st.st_size));
  // Without voltage there is no period to convert, so the frequency becomes NaN rather than 0 or
  // the last good value.
  EXPECT_TRUE(std::isnan(m["tirva_frequency_hertz"]));
  EXPECT_EQ(m["tirva_voltage_present"], 0);
  EXPECT_EQ(m["tirva_recording_on"], 0);
  EXPECT_EQ(m["tirva_readings_recorded_total"], 9);  // the loss was recorded once
}

TEST(Metrics, FailedWritesAndLiveSources) {
  tsr::Recorder rec;
  // Folders cannot be created under /proc, even by root, so every flush to this path fails.
  tsr::recorder_init(rec, "/proc/no-such-folder/D", RES_DEFAULT_PARAMS);
  tsr::recorder_cycle(rec, {true, 20000}, {tsr::date_key(2024, 3, 31), 0});
  EXPECT_NE(tsr::recorder_flush(rec), 0);
  tsr::MetricsSnapshot s = tsr::metrics_snapshot(rec);
  // A size of -1 stands for a day file that does not exist, and the page shows it as 0 bytes. The
  // reading whose write failed stays pending.
  std::map<std::string, double> m = samples(tsr::metrics_render(s, -1));
  EXPECT_EQ(m["tirva_last_write_ok"], 0);
  EXPECT_EQ(m["tirva_day_file_bytes"], 0);
  EXPECT_EQ(m["tirva_readings_pending"], 1);

  // A serial sensor measures no amplitude: no level rather than a level of 0.
  s.live = true;
  // Being live is not enough for a signal level to appear; signalLevelKnown has to be set as well.
  m = samples(tsr::metrics_render(s, -1));
  EXPECT_EQ(m.count("tirva_signal_level_ratio"), 0u);
  s.signalLevelKnown = true;
  s.signalLevelRatio = 0.25;
  m = samples(tsr::metrics_render(s, -1));
  EXPECT_EQ(m["tirva_signal_level_ratio"], 0.25);
  EXPECT_EQ(m.count("tirva_clock_correction_ratio"), 0u);  // not measured yet
  EXPECT_EQ(m["tirva_input_losses_total"], 0);             // a live input's counters are there from the start
  s.clockMeasured = true;
  s.clockCorrectionRatio = -2.5e-5;
  s.captureOverruns = 3;
  s.inputLosses = 2;
  s.inputReopens = 1;
  // This is more than 32 bits can hold (4294967295 at most), so the counter must stay 64 bits wide
  // up to the printed text. A double still holds it exactly.
  s.serialGarbageLines = 12345678901ull;
  m = samples(tsr::metrics_render(s, -1));
  EXPECT_DOUBLE_EQ(m["tirva_clock_correction_ratio"], -2.5e-5);
  EXPECT_EQ(m["tirva_capture_overruns_total"], 3);
  EXPECT_EQ(m["tirva_input_losses_total"], 2);
  EXPECT_EQ(m["tirva_input_reopens_total"], 1);
  EXPECT_EQ(m["tirva_serial_garbage_lines_total"], 12345678901.0);
}

TEST(Metrics, ReadingsDroppedWhileTheDiskRefuses) {
  tsr::Recorder rec;
  tsr::recorder_init(rec, "/proc/no-such-folder/D", RES_DEFAULT_PARAMS);
  const tsr::DateKey day = tsr::date_key(2024, 3, 31);
  // One more reading than the buffer holds: the oldest eighth makes room.
  const uint32_t readings = uint32_t(tsr::MAX_BUFFERED_RECORDS) + 1;
  // The period alternates between 20000 and 20001 us, so neighbouring readings differ.
  for (uint32_t t = 0; t < readings; ++t) tsr::recorder_cycle(rec, {true, uint16_t(20000 + t % 2)}, {day, t});
  EXPECT_NE(tsr::recorder_flush(rec), 0);
  std::map<std::string, double> m = samples(tsr::metrics_render(tsr::metrics_snapshot(rec), -1));
  // With a capacity of N the counts are N+1 recorded, N/8 dropped and N+1-N/8 pending. The
  // recorded total keeps counting readings that were dropped later, so it equals dropped plus
  // pending while nothing is written.
  const double dropped = double(tsr::MAX_BUFFERED_RECORDS / 8);
  EXPECT_EQ(m["tirva_readings_dropped_total"], dropped);
  EXPECT_EQ(m["tirva_readings_recorded_total"], readings);
  EXPECT_EQ(m["tirva_readings_pending"], readings - dropped);
  EXPECT_EQ(m["tirva_readings_written_total"], 0);
}

TEST(Metrics, ListeningAddresses) {
  struct Case {
    const char* text;
    int result;
    const char* shown;
  };
  // A bare port listens on the loopback address; other interfaces have to be named. Ports run from
  // 1 to 65535, host names are refused, and an IPv6 address needs brackets because its own colons
  // would hide where the port begins.
  const Case cases[] = {
      {"9101", 0, "127.0.0.1:9101"},
      {"0.0.0.0:9101", 0, "0.0.0.0:9101"},
      {"192.168.1.7:80", 0, "192.168.1.7:80"},
      {"[::1]:9101", 0, "[::1]:9101"},
      {"[::]:65535", 0, "[::]:65535"},
      {"0", -1, ""},
      {"65536", -1, ""},
      {"localhost:9101", -1, ""},
      {"::1:9101", -1, ""},
      {"1.2.3:9101", -1, ""},
      {":9101", -1, ""},
      {"9101:", -1, ""},
      {"+9101", -1, ""},
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    tsr::MetricsAddress a;
    ASSERT_EQ(tsr::metrics_parse_address(c.text, a), c.result) << c.text;
    // The text is compared after a success alone; the empty strings in the refused rows are
    // fillers.
    if (c.result == 0) { EXPECT_EQ(a.text, c.shown) << c.text; }
  }
}

}  // namespace
