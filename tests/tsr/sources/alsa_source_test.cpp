// tirvatsr --source alsa: through the real ALSA capture path without a sound card: an
// ALSA configuration of the test's own defines a PCM of type file over the null PCM that
// reads a raw recording the test wrote, as a user can set one up in ~/.asoundrc.
#include <cstdio>

#include "tests/tsr/measured_fixture.h"

namespace {

using measured::Stretch;

class AlsaCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(measured::PROGRAM.c_str(), X_OK) != 0) GTEST_SKIP() << "tirvatsr not built";
    std::ofstream(conf()) << "pcm.tirvatest {\n  type file\n  slave.pcm { type null }\n  file \"/dev/null\"\n"
                          << "  infile \"" << raw() << "\"\n  format \"raw\"\n}\n";
  }
  std::string conf() const { return dir.path() + "/asound.conf"; }
  std::string raw() const { return dir.path() + "/line-in.raw"; }
  std::string err() const { return dir.path() + "/err"; }
  // Signed 16-bit mono at 48 kHz, as the PCM hands it to the recorder.
  void write_raw(const std::vector<Stretch>& parts) {
    std::vector<float> x = measured::make_wave(parts, 48000);
    std::vector<int16_t> s(x.size());
    for (size_t i = 0; i < x.size(); ++i) s[i] = int16_t(std::lround(x[i] * 32767));
    std::string tmp = raw() + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(s.data(), 2, s.size(), f), s.size());
    std::fclose(f);
    ASSERT_EQ(std::rename(tmp.c_str(), raw().c_str()), 0);
  }
  pid_t start() {
    return measured::spawn_tsr({"--dir", dir.path(), "--source", "alsa:tirvatest", "--flush-ms", "100"},
                               {"ALSA_CONFIG_PATH=" + conf()}, err());
  }
  std::vector<FreqRecord> readings() { return measured::read_days(dir.path() + "/D"); }
  measured::TempDir dir;
};

TEST_F(AlsaCapture, ARecordingPlayedThroughAFilePcmIsMeasuredAtTheRateOfRealTime) {
  // 50.1 Hz, then 49.9 Hz; after the file the PCM gives silence: the voltage is lost.
  write_raw({{1.5, 50.1}, {1.5, 49.9}});
  measured::Running recorder;
  recorder.pid = start();
  ASSERT_GT(recorder.pid, 0);
  usleep(4500 * 1000);
  ASSERT_EQ(recorder.stop(), 0) << measured::read_text(err());
  std::string msgs = measured::read_text(err());
  EXPECT_NE(msgs.find("alsa:tirvatest (48000 Hz, S16_LE, 1 channel"), std::string::npos) << msgs;
  // The file PCM hands out a second in a few ms; the recorder takes it at 48 kHz.
  EXPECT_NE(msgs.find("not paced by a clock"), std::string::npos) << msgs;

  std::vector<measured::ValueRun> runs = measured::runs_of(readings(), 2.0);
  ASSERT_GE(runs.size(), 3u) << msgs;
  // One run of 19960 (50.1 Hz), the change, one of 20040 (49.9 Hz), the loss; the
  // change itself takes a few readings in between.
  const measured::ValueRun& first = runs.front();
  const measured::ValueRun& last = runs.back();
  const measured::ValueRun& second = runs[runs.size() - 2];
  EXPECT_NEAR(first.us, 1e6 / 50.1, 1.0);
  EXPECT_NEAR(second.us, 1e6 / 49.9, 1.0);
  EXPECT_EQ(last.us, PERIOD_NO_VOLTAGE);
  EXPECT_EQ(last.count, 1u);
  EXPECT_LE(runs.size(), 12u);
  EXPECT_GE(first.count, 60u);
  EXPECT_GE(second.count, 65u);
  // Moments at the pace of the signal: 1.5 s of 50.1 Hz take 1.5 s of the clock.
  double firstSpan = measured::seconds_of(second.firstTicks) - measured::seconds_of(first.firstTicks);
  EXPECT_NEAR(firstSpan, 1.5, 0.25);
  double secondSpan = measured::seconds_of(last.firstTicks) - measured::seconds_of(second.firstTicks);
  EXPECT_NEAR(secondSpan, 1.5, 0.25);
}

TEST_F(AlsaCapture, ADeviceThatIsNotThereGivesNoInputUntilItCanBeOpened) {
  measured::Running recorder;
  recorder.pid = start();  // the PCM's file is missing: it cannot be opened
  ASSERT_GT(recorder.pid, 0);
  usleep(1500 * 1000);
  write_raw({{2.0, 50.0}});
  usleep(3500 * 1000);
  ASSERT_EQ(recorder.stop(), 0) << measured::read_text(err());
  std::string msgs = measured::read_text(err());
  EXPECT_NE(msgs.find("alsa:tirvatest, not open"), std::string::npos) << msgs;
  EXPECT_NE(msgs.find("alsa:tirvatest is open now"), std::string::npos) << msgs;

  std::vector<measured::ValueRun> runs = measured::runs_of(readings(), 2.0);
  ASSERT_EQ(runs.size(), 3u) << msgs;
  EXPECT_EQ(runs[0].us, PERIOD_NO_VOLTAGE);
  EXPECT_NEAR(runs[1].us, 20000, 1.0);
  EXPECT_GE(runs[1].count, 85u);
  EXPECT_EQ(runs[2].us, PERIOD_NO_VOLTAGE);
}

}  // namespace
