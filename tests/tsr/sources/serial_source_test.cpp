// The serial sensor's line protocol, and tirvatsr --source serial: over a pty that the
// test drives as the sensor, with lines that are no reading and the device vanishing.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <chrono>
#include <cstring>

#include "tests/tsr/measured_fixture.h"
#include "tsr/sources/serial_line.h"
#include "tsr/sources/source.h"

namespace {

TEST(SerialLine, ReadingsNoInputAndGarbage) {
  struct Case {
    const char* text;
    tsr::SerialLine::Kind kind;
    double periodUs;
  };
  const Case cases[] = {
      {"20001.7", tsr::SerialLine::READING, 20001.7},
      {"  20001.7 \r", tsr::SerialLine::READING, 20001.7},
      {"19990us", tsr::SerialLine::READING, 19990},
      {"19990 \xC2\xB5s", tsr::SerialLine::READING, 19990},
      {"49.9962Hz", tsr::SerialLine::READING, 1e6 / 49.9962},
      {"60.01 hz", tsr::SerialLine::READING, 1e6 / 60.01},
      {"50HZ\r", tsr::SerialLine::READING, 20000},
      {"", tsr::SerialLine::NO_INPUT, 0},
      {"-", tsr::SerialLine::NO_INPUT, 0},
      {" - \r", tsr::SerialLine::NO_INPUT, 0},
      {"hello", tsr::SerialLine::GARBAGE, 0},
      {"20001.7 Hz", tsr::SerialLine::GARBAGE, 0},  // 20 kHz is no mains
      {"5000", tsr::SerialLine::GARBAGE, 0},        // 200 Hz
      {"24.9Hz", tsr::SerialLine::GARBAGE, 0},
      {"-20000", tsr::SerialLine::GARBAGE, 0},
      {"20000x", tsr::SerialLine::GARBAGE, 0},
      {"2e4", tsr::SerialLine::GARBAGE, 0},
      {"nan", tsr::SerialLine::GARBAGE, 0},
      {"inf Hz", tsr::SerialLine::GARBAGE, 0},
      {"50,01Hz", tsr::SerialLine::GARBAGE, 0},
      {"20000 20001", tsr::SerialLine::GARBAGE, 0},
  };
  for (const Case& c : cases) {
    tsr::SerialLine l = tsr::parse_serial_line(c.text, std::strlen(c.text));
    EXPECT_EQ(l.kind, c.kind) << '"' << c.text << '"';
    if (c.kind == tsr::SerialLine::READING) { EXPECT_NEAR(l.periodUs, c.periodUs, 1e-6) << c.text; }
  }
  struct SourceCase {
    const char* text;
    int result;
    const char* device;
    int baud;
  };
  for (const SourceCase& c : {SourceCase{"serial:/dev/ttyUSB0", 0, "/dev/ttyUSB0", 9600},
                              SourceCase{"serial:/dev/ttyACM1:115200", 0, "/dev/ttyACM1", 115200},
                              SourceCase{"serial:/dev/ttyS0:1234", -1, "", 0}, SourceCase{"serial:", -1, "", 0}}) {
    tsr::SourceChoice s;
    ASSERT_EQ(tsr::source_parse(c.text, s), c.result) << c.text;
    if (c.result) continue;
    EXPECT_EQ(s.kind, tsr::SourceChoice::SERIAL);
    EXPECT_EQ(s.file, c.device);
    EXPECT_EQ(s.baud, c.baud);
  }
}

// A pty as the sensor's end of the line, under a stable name as udev gives one.
class Sensor {
 public:
  explicit Sensor(const std::string& link) : link_(link) {}
  ~Sensor() { unplug(); }
  bool plug() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);  // the recorder must not hold it too
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
    std::string tmp = link_ + ".new";
    unlink(tmp.c_str());
    return symlink(ptsname(master_), tmp.c_str()) == 0 && rename(tmp.c_str(), link_.c_str()) == 0;
  }
  // Until the recorder has opened its end and set the line up (raw: no echo, no line
  // editing), which the master sees in the shared settings; false after 10 s.
  bool wait_opened() {
    for (int i = 0; i < 500; ++i) {
      termios t{};
      if (tcgetattr(master_, &t) == 0 && !(t.c_lflag & ICANON)) return true;
      usleep(20000);
    }
    return false;
  }
  // The name goes with the device, as udev removes it: a name left on the closed pty
  // would lead the recorder to whatever terminal gets that pty number next.
  void unplug() {
    if (master_ >= 0) {
      close(master_);
      unlink(link_.c_str());
    }
    master_ = -1;
  }
  // One line a mains cycle, as a sensor sends them.
  void send(const std::string& line, int times = 1) {
    for (int i = 0; i < times; ++i) {
      std::string l = line + "\n";
      ASSERT_EQ(write(master_, l.data(), l.size()), ssize_t(l.size()));
      usleep(20000);
    }
  }
  // Lines held back and then written at once, as a USB adapter or a busy sensor does.
  void send_burst(const std::string& line, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += line + "\n";
    ASSERT_EQ(write(master_, all.data(), all.size()), ssize_t(all.size()));
  }

 private:
  std::string link_;
  int master_ = -1;
};

TEST(SerialSource, ASensorOverAPtyWithGarbageAndAVanishingDevice) {
  if (access(measured::PROGRAM.c_str(), X_OK) != 0) GTEST_SKIP() << "tirvatsr not built";
  measured::TempDir dir;
  std::string link = dir.path() + "/ttySENSOR";
  Sensor sensor(link);
  ASSERT_TRUE(sensor.plug());
  measured::Running recorder;
  recorder.pid = measured::spawn_tsr(
      {"--dir", dir.path(), "--source", "serial:" + link + ":115200", "--flush-ms", "100"}, {}, dir.path() + "/err");
  ASSERT_GT(recorder.pid, 0);
  ASSERT_TRUE(sensor.wait_opened()) << measured::read_text(dir.path() + "/err");
  sensor.send("20001.7", 25);
  sensor.send("hello");
  sensor.send("\xFF\xFE\x1B[2J");      // bytes a terminal would act on
  sensor.send(std::string(100, '7'));  // longer than any reading
  const auto paceStart = std::chrono::steady_clock::now();
  sensor.send("49.9Hz\r", 25);
  const double sentSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - paceStart).count();
  sensor.send("-", 10);
  sensor.send("123456Hz");
  sensor.send("50.05 Hz", 25);
  sensor.unplug();  // the USB plug is pulled
  usleep(1500000);
  ASSERT_TRUE(sensor.plug());
  ASSERT_TRUE(sensor.wait_opened()) << measured::read_text(dir.path() + "/err");  // tried every second
  sensor.send("20020", 25);
  usleep(300000);  // read before it stops, well within the silence that means no input
  ASSERT_EQ(recorder.stop(), 0) << measured::read_text(dir.path() + "/err");

  std::string msgs = measured::read_text(dir.path() + "/err");
  EXPECT_NE(msgs.find("skipping lines that are no reading, such as \"hello\""), std::string::npos) << msgs;
  EXPECT_EQ(msgs.find('\x1B'), std::string::npos) << "control bytes reached the terminal";
  EXPECT_NE(msgs.find("is gone"), std::string::npos) << msgs;
  EXPECT_NE(msgs.find("ttySENSOR is back"), std::string::npos) << msgs;  // "gone" ends "until it is back"
  EXPECT_NE(msgs.find("4 lines that were no reading skipped, the input reopened once"), std::string::npos) << msgs;

  std::vector<measured::ValueRun> runs = measured::runs_of(measured::read_days(dir.path() + "/D"), 1.0);
  std::vector<double> values;
  for (const measured::ValueRun& r : runs) values.push_back(r.us);
  const std::vector<double> expected = {20002, 20040, PERIOD_NO_VOLTAGE, 19980, PERIOD_NO_VOLTAGE, 20020};
  ASSERT_EQ(values, expected) << msgs;
  // A line stands for the cycles since the one before, so the counts follow the time the
  // lines took (25 cycles, and those of skipped lines), with room for a busy machine.
  for (size_t i : {0, 1, 3, 5}) {
    EXPECT_GE(runs[i].count, 24u) << i;
    EXPECT_LE(runs[i].count, 80u) << i;
  }
  // The readings keep the pace the lines came at (about half a second for 25 lines a cycle
  // apart, longer on a busy machine): the first line's moment is that of the line before.
  double span = measured::seconds_of(runs[1].lastTicks) - measured::seconds_of(runs[1].firstTicks);
  EXPECT_NEAR(span, sentSeconds, 0.25) << "the lines took " << sentSeconds << " s";
}

// 75 cycles' lines held back for their 1.5 s and then sent together: a reading each, and
// the stall's time not filled with copies of the line before it.
TEST(SerialSource, AHeldBackBurstGivesOneReadingPerLine) {
  if (access(measured::PROGRAM.c_str(), X_OK) != 0) GTEST_SKIP() << "tirvatsr not built";
  measured::TempDir dir;
  std::string link = dir.path() + "/ttySENSOR";
  Sensor sensor(link);
  ASSERT_TRUE(sensor.plug());
  measured::Running recorder;
  recorder.pid = measured::spawn_tsr({"--dir", dir.path(), "--source", "serial:" + link, "--flush-ms", "100"}, {},
                                     dir.path() + "/err");
  ASSERT_GT(recorder.pid, 0);
  ASSERT_TRUE(sensor.wait_opened()) << measured::read_text(dir.path() + "/err");
  sensor.send("20010", 25);
  usleep(1500000);
  sensor.send_burst("19990", 75);
  sensor.send("20030", 25);
  usleep(300000);
  ASSERT_EQ(recorder.stop(), 0) << measured::read_text(dir.path() + "/err");

  std::vector<measured::ValueRun> runs = measured::runs_of(measured::read_days(dir.path() + "/D"), 0.0);
  std::vector<double> values;
  for (const measured::ValueRun& r : runs) values.push_back(r.us);
  ASSERT_EQ(values, (std::vector<double>{20010, 19990, 20030})) << measured::read_text(dir.path() + "/err");
  EXPECT_GE(runs[0].count, 24u);
  EXPECT_LE(runs[0].count, 30u);  // not stretched over the stall
  EXPECT_GE(runs[1].count, 75u);
  EXPECT_LE(runs[1].count, 80u);  // the stall's time once, not again a line each
}

}  // namespace
