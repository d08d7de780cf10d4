// tirvatsr --source audio: on WAV and FLAC recordings this test makes.
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <utime.h>

#include <algorithm>
#include <random>

#include "common/time/ticks.h"
#include "tests/tsr/measured_fixture.h"
#include "tsr/sources/moment.h"
#include "tsr/sources/source.h"

namespace {

using measured::Stretch;

struct DayCheck {
  size_t readings = 0, losses = 0, wrong = 0;
  double firstSec = -1, lastSec = -1;
  double lossSec = -1;  // of the first FFFFh reading
};

void check_reading(DayCheck& c, const std::string& path, const std::vector<Stretch>& parts, const FreqRecord& r,
                   double t, double tolUs) {
  if (c.firstSec < 0) c.firstSec = t;
  c.lastSec = t;
  ++c.readings;
  double hz = measured::hz_at(parts, t, 0.2);  // ticks are 55 ms apart
  if (r.periodUs == PERIOD_NO_VOLTAGE) {
    if (c.losses++ == 0) c.lossSec = t;
    if (hz > 0) ADD_FAILURE() << path << ": voltage lost at " << t;
    return;
  }
  if (hz == 0) ADD_FAILURE() << path << ": a reading while the voltage is off, at " << t;
  if (hz > 0 && std::fabs(r.periodUs - 1e6 / hz) > tolUs) ++c.wrong;
}

// Every reading of the day files in dDir against the stretches, which began at the
// moment startEpoch. The recorder stamps in local standard time.
DayCheck check_days(const std::string& dDir, const std::vector<Stretch>& parts, double startEpoch, double tolUs) {
  tzset();
  double start = startEpoch - double(timezone);  // seconds of standard time since 1970
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dDir)) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  DayCheck c;
  for (const std::string& path : files) {
    struct tm day {};
    std::string name = std::filesystem::path(path).filename().string();
    EXPECT_EQ(name.size(), 12u) << name;
    day.tm_year = std::stoi(name.substr(0, 4)) - 1900;
    day.tm_mon = std::stoi(name.substr(4, 2)) - 1;
    day.tm_mday = std::stoi(name.substr(6, 2));
    double midnight = double(timegm(&day));
    uint32_t prevTicks = 0;
    for (const FreqRecord& r : measured::read_day(path)) {
      EXPECT_GE(uint32_t(r.ticks), prevTicks) << path;
      prevTicks = r.ticks;
      check_reading(c, path, parts, r, midnight + measured::seconds_of(r.ticks) - start, tolUs);
    }
  }
  return c;
}

// The moment whose local standard time is the given civil time.
double standard_moment(int year, int month, int day, int h, int m, int sec) {
  struct tm t {};
  t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = h, t.tm_min = m, t.tm_sec = sec;
  tzset();
  return double(timegm(&t)) + double(timezone);
}

TEST(AudioSource, FlacAcrossMidnightBecomesTheDayFilesOfItsOwnMoments) {
  measured::TempDir dir;
  const std::vector<Stretch> parts = {{3, 49.9}, {3, 50.12}, {1, 0}, {3, 50.0}};
  std::string file = dir.path() + "/line-in.flac";
  ASSERT_TRUE(
      measured::write_sound(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, measured::make_wave(parts, 44100)));
  // 29 February, 23:59:55: five seconds on the old day, five on the new.
  double start = standard_moment(2024, 2, 29, 23, 59, 55);
  std::string source = "audio:" + file + ":" + tsr::format_local_moment(start);
  measured::Running recorder;
  recorder.pid = measured::spawn_tsr({"--dir", dir.path(), "--source", source}, {}, dir.path() + "/err");
  ASSERT_GT(recorder.pid, 0);
  ASSERT_EQ(recorder.wait(30), 0) << measured::read_text(dir.path() + "/err");
  EXPECT_NE(measured::read_text(dir.path() + "/err").find("the recording ended"), std::string::npos);

  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/D/20240229.frq"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/D/20240301.frq"));
  // Within a µs and a half: a reading carries what the one before it rounded away.
  DayCheck c = check_days(dir.path() + "/D", parts, start, 1.5);
  EXPECT_LT(c.firstSec, 0.2);
  EXPECT_GT(c.lastSec, 9.7);
  // Every cycle is recorded (no TIRVA_.INI), the voltage loss once; the first few cycles
  // and those next to the loss have no reading of their own.
  double cycles = 3 * 49.9 + 3 * 50.12 + 3 * 50.0 + 1;
  EXPECT_LE(double(c.readings), cycles);
  EXPECT_GE(double(c.readings), cycles - 16);
  EXPECT_EQ(c.losses, 1u);
  EXPECT_EQ(c.wrong, 0u);
  // The FFFFh reading bears the tick of the moment the voltage went, 00:00:01.
  EXPECT_NEAR(c.lossSec, 5 + ticks_to_seconds(ticks_of_time_of_day(std::chrono::seconds(1))), 1e-3);
}

TEST(AudioSource, WavStartsAtItsModificationTimeMinusItsLengthAndTakesAKnownClockError) {
  measured::TempDir dir;
  // A true 50.000 Hz recorded with a sample clock 100 ppm fast looks 100 ppm slow.
  const std::vector<Stretch> parts = {{4, 50.0 / 1.0001}};
  std::string file = dir.path() + "/rec.wav";
  ASSERT_TRUE(
      measured::write_sound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, measured::make_wave(parts, 48000)));
  double end = standard_moment(2025, 6, 10, 8, 0, 4);
  struct utimbuf times = {time_t(end), time_t(end)};
  ASSERT_EQ(utime(file.c_str(), &times), 0);

  struct Case {
    const char* ppm;
    double meanUs;
  };
  for (const Case& c : {Case{nullptr, 1e6 / (50.0 / 1.0001)}, Case{"100", 20000.0}}) {
    std::filesystem::remove_all(dir.path() + "/D");
    std::vector<std::string> args = {"--dir", dir.path(), "--source", "audio:" + file};
    if (c.ppm) args.insert(args.end(), {"--rate-ppm", c.ppm});
    measured::Running recorder;
    recorder.pid = measured::spawn_tsr(args, {}, dir.path() + "/err");
    ASSERT_EQ(recorder.wait(30), 0) << measured::read_text(dir.path() + "/err");
    std::vector<FreqRecord> recs = measured::read_day(dir.path() + "/D/20250610.frq");
    ASSERT_GT(recs.size(), 150u);
    EXPECT_NEAR(measured::seconds_of(recs.front().ticks), 8 * 3600.0, 0.2);
    EXPECT_NEAR(measured::seconds_of(recs.back().ticks), 8 * 3600.0 + 4, 0.2);
    double sum = 0;
    for (const FreqRecord& r : recs) sum += r.periodUs;
    EXPECT_NEAR(sum / double(recs.size()), c.meanUs, 0.3) << (c.ppm ? c.ppm : "no correction");
  }
}

// Day files that take no more end a recording with status 1 and the real cause; it is
// never reported as done.
TEST(AudioSource, ARecordingThatCannotBeWrittenFailsWithTheCause) {
  measured::TempDir dir;
  const std::vector<Stretch> parts = {{60, 50.0}};
  std::string file = dir.path() + "/rec.wav";
  ASSERT_TRUE(measured::write_sound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, measured::make_wave(parts, 8000)));
  // Every cycle is recorded (the defaults): a limit of 600 readings' bytes per file.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  sighandler_t oldSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 600 * 6;
  setrlimit(RLIMIT_FSIZE, &small);
  measured::Running recorder;
  recorder.pid = measured::spawn_tsr({"--dir", dir.path(), "--source", "audio:" + file + ":2025-06-10T08:00:00"}, {},
                                     dir.path() + "/err");
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(recorder.wait(60), 1);
  std::string err = measured::read_text(dir.path() + "/err");
  EXPECT_NE(err.find("cannot write to " + dir.path() + "/D (File too large)"), std::string::npos) << err;
  EXPECT_NE(err.find("the recording could not be written to its end; 600 readings written"), std::string::npos) << err;
  EXPECT_EQ(measured::read_day(dir.path() + "/D/20250610.frq").size(), 600u);
}

// A recording over readings the day file holds already is refused, recorded in their
// place with --replace, and put in order before later readings without overlapping them.
TEST(AudioSource, ARecordingOverReadingsAlreadyRecordedIsRefusedOrReplacesThem) {
  measured::TempDir dir;
  const std::string day = dir.path() + "/D/20250610.frq";
  struct Step {
    double hz, seconds;
    int atSec;  // after 08:00:00
    bool replace;
    int status;
  };
  const Step steps[] = {
      {50.0, 10, 0, false, 0},   // the first run
      {50.0, 10, 0, false, 1},   // again, as after a kill: twice the readings
      {50.2, 3, 3, true, 0},     // a stretch of it again, in place of what it covers
      {49.8, 5, -10, false, 0},  // before the day's readings: no overlap
  };
  for (const Step& s : steps) {
    std::string file = dir.path() + "/rec.wav";
    ASSERT_TRUE(measured::write_sound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1,
                                      measured::make_wave({{s.seconds, s.hz}}, 8000)));
    std::vector<std::string> args = {
        "--dir", dir.path(), "--source",
        "audio:" + file + ":" + tsr::format_local_moment(standard_moment(2025, 6, 10, 8, 0, 0) + s.atSec)};
    if (s.replace) args.push_back("--replace");
    const std::string before = measured::read_text(day);
    measured::Running recorder;
    recorder.pid = measured::spawn_tsr(args, {}, dir.path() + "/err");
    ASSERT_EQ(recorder.wait(30), s.status) << s.hz << " Hz: " << measured::read_text(dir.path() + "/err");
    if (s.status) {
      EXPECT_NE(measured::read_text(dir.path() + "/err").find(day + " holds"), std::string::npos);
      EXPECT_EQ(measured::read_text(day), before);
    }
  }
  const std::vector<FreqRecord> recs = measured::read_day(day);
  for (size_t i = 1; i < recs.size(); ++i) {
    const uint32_t ticks = recs[i].ticks, before = recs[i - 1].ticks;  // packed: copied, not bound
    ASSERT_GE(ticks, before) << i;
  }
  const std::vector<measured::ValueRun> runs = measured::runs_of(recs, 3);
  const std::vector<double> hz = {49.8, 50.0, 50.2, 50.0};
  ASSERT_EQ(runs.size(), hz.size());
  const double sec[] = {5, 3, 3, 4};  // how long each lasts
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_NEAR(runs[i].us, 1e6 / hz[i], 2) << i;
    EXPECT_NEAR(double(runs[i].count), sec[i] * hz[i], 8) << i;
  }
}

// Bytes of a file overwritten with garbage from a fraction of its length on.
void damage(const std::string& path, double fromFraction, size_t bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(0, std::ios::end);
  const auto length = size_t(f.tellg());
  f.seekp(std::streamoff(double(length) * fromFraction));
  for (size_t i = 0; i < bytes && size_t(f.tellp()) < length; ++i) f.put(char(i * 37 + 11));
}

// Recordings that hold less than a mains recording: too short for a cycle, damaged in the
// middle or up to the end, or noise without mains. None is taken for a good recording.
TEST(AudioSource, ShortDamagedAndNoiseRecordingsSayWhatTheyHold) {
  struct Case {
    const char* what;
    double seconds;
    bool noise;
    double damageFrom;  // of the file's length; < 0 none
    size_t damageBytes;
    int status;
    const char* says;
    size_t minReadings, minNoInput;  // of 50 a second; a loss is one reading
  };
  const Case cases[] = {
      {"a 10 ms recording", 0.01, false, -1, 0, 1, "too short to measure one mains cycle", 0, 0},
      {"damaged in the middle", 40, false, 0.5, 3000, 0, "recorded as no input", 40 * 50 - 150, 1},
      {"damaged to its end", 40, false, 0.5, size_t(1) << 20, 1, "the recording could not be read to its end",
       20 * 50 - 100, 0},
      {"white noise", 5, true, -1, 0, 0, "the recording ended", 1, 1},
  };
  for (const Case& c : cases) {
    measured::TempDir dir;
    const std::string file = dir.path() + "/rec.flac";
    std::vector<float> x = measured::make_wave({{c.seconds, 50.0}}, 8000);
    if (c.noise) {
      std::mt19937 rng(5);
      std::normal_distribution<double> hiss(0, 0.2);
      for (float& v : x) v = float(hiss(rng));
    }
    ASSERT_TRUE(measured::write_sound(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 1, x)) << c.what;
    if (c.damageFrom >= 0) damage(file, c.damageFrom, c.damageBytes);
    measured::Running recorder;
    recorder.pid = measured::spawn_tsr({"--dir", dir.path(), "--source", "audio:" + file + ":2025-06-10T08:00:00"}, {},
                                       dir.path() + "/err");
    EXPECT_EQ(recorder.wait(30), c.status) << c.what;
    const std::string err = measured::read_text(dir.path() + "/err");
    EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
    // Nothing lands in a day file of another day than the recording's.
    const std::vector<FreqRecord> recs = measured::read_days(dir.path() + "/D");
    EXPECT_EQ(recs.size(), measured::read_day(dir.path() + "/D/20250610.frq").size()) << c.what;
    size_t noInput = 0;
    for (const FreqRecord& r : recs) noInput += r.periodUs == PERIOD_NO_VOLTAGE;
    EXPECT_GE(recs.size(), c.minReadings) << c.what;
    EXPECT_GE(noInput, c.minNoInput) << c.what;
    if (c.minReadings == 0) {
      EXPECT_TRUE(recs.empty()) << c.what;
    } else if (c.noise) {
      EXPECT_EQ(noInput, recs.size()) << c.what << ": noise taken for mains";
    } else {
      EXPECT_GT(measured::seconds_of(recs.back().ticks), 8 * 3600 + c.seconds * 0.45) << c.what;
    }
  }
}

TEST(AudioSource, SixtyHertzGridWithNominalSixty) {
  measured::TempDir dir;
  const std::vector<Stretch> parts = {{2, 59.95}, {1, 60.2}};
  std::string file = dir.path() + "/us.wav";
  ASSERT_TRUE(
      measured::write_sound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1, measured::make_wave(parts, 44100)));
  double start = standard_moment(2025, 1, 15, 12, 0, 0);
  measured::Running recorder;
  recorder.pid = measured::spawn_tsr(
      {"--dir", dir.path(), "--source", "audio:" + file + ":" + tsr::format_local_moment(start), "--nominal", "60"}, {},
      dir.path() + "/err");
  ASSERT_EQ(recorder.wait(30), 0) << measured::read_text(dir.path() + "/err");
  // The last cycles of a recording rest on half a window: a little more room.
  DayCheck c = check_days(dir.path() + "/D", parts, start, 1.5);
  EXPECT_GE(double(c.readings), 2 * 59.95 + 60.2 - 8);
  EXPECT_EQ(c.losses, 0u);
  EXPECT_EQ(c.wrong, 0u);
}

// A 10 degree phase step: the default (clean) reading shows it for more than 4.5 cycles,
// --reading fast for fewer, and the start-up line says which reading it is.
TEST(AudioSource, ReadingFastPassesAPhaseStepTheDefaultCleanOneSmoothsIt) {
  measured::TempDir dir;
  constexpr double RATE = 48000, STEP_AT = 1.5, SECONDS = 3;
  std::vector<float> x(size_t(SECONDS * RATE));
  for (size_t i = 0; i < x.size(); ++i) {
    double t = double(i) / RATE, turns = 50 * t + (t >= STEP_AT ? 10.0 / 360 : 0);
    x[i] = float(0.4 * std::sin(2 * M_PI * turns) + 0.02 * std::sin(6 * M_PI * turns) + 0.02);
  }
  std::string file = dir.path() + "/step.wav";
  ASSERT_TRUE(measured::write_sound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, int(RATE), 1, x));
  const std::string start = tsr::format_local_moment(standard_moment(2025, 3, 3, 9, 0, 0));
  constexpr int OFF_US = 2;  // 5 mHz at 50 Hz
  struct Case {
    const char* reading;  // nullptr: the default
    const char* said;
    bool withinLimit;
  };
  for (const Case& c : {Case{nullptr, "clean readings", false}, Case{"fast", "fast readings", true}}) {
    std::filesystem::remove_all(dir.path() + "/D");
    std::vector<std::string> args = {"--dir", dir.path(), "--source", "audio:" + file + ":" + start};
    if (c.reading) args.insert(args.end(), {"--reading", c.reading});
    measured::Running recorder;
    recorder.pid = measured::spawn_tsr(args, {}, dir.path() + "/err");
    ASSERT_EQ(recorder.wait(30), 0) << measured::read_text(dir.path() + "/err");
    EXPECT_NE(measured::read_text(dir.path() + "/err").find(c.said), std::string::npos)
        << measured::read_text(dir.path() + "/err");
    std::vector<FreqRecord> recs = measured::read_day(dir.path() + "/D/20250303.frq");
    ASSERT_GT(recs.size(), 140u);
    size_t off = 0;
    for (const FreqRecord& r : recs) off += std::abs(int(r.periodUs) - 20000) > OFF_US;
    EXPECT_GT(off, 0u) << c.said;
    EXPECT_EQ(double(off) <= 4.5, c.withinLimit) << c.said << ": " << off << " readings off";
  }
}

TEST(AudioSource, SourceTextsAndFilesThatAreNoRecording) {
  struct Case {
    const char* text;
    int result;
    const char* file;
    const char* start;  // nullptr: from the file
  };
  const Case cases[] = {
      {"audio:rec.wav", 0, "rec.wav", nullptr},
      {"audio:/a:b/rec.flac:2024-01-31T12:00:05", 0, "/a:b/rec.flac", "2024-01-31T12:00:05"},
      {"audio:rec.wav:12:00:00", 0, "rec.wav:12:00:00", nullptr},
      {"audio:", -1, "", nullptr},
  };
  for (const Case& c : cases) {
    tsr::SourceChoice s;
    ASSERT_EQ(tsr::source_parse(c.text, s), c.result) << c.text;
    if (c.result) continue;
    EXPECT_EQ(s.kind, tsr::SourceChoice::AUDIO);
    EXPECT_EQ(s.file, c.file) << c.text;
    if (c.start)
      EXPECT_EQ(tsr::format_local_moment(s.startEpoch), c.start);
    else
      EXPECT_LT(s.startEpoch, 0) << c.text;
  }
  // A START that is no moment, or one of a year no day file is kept for, is refused as
  // such, never taken for part of the file's name nor replaced by the file's time.
  const std::pair<const char*, const char*> badStarts[] = {
      {"audio:rec.wav:2024-02-30T12:00:00", "START 2024-02-30T12:00:00 is no moment"},
      {"audio:rec.wav:2024-13-01T00:00:00", "START 2024-13-01T00:00:00 is no moment"},
      {"audio:rec.wav:2024-01-31T12:00", "START 2024-01-31T12:00 is no moment"},
      {"audio:rec.wav:0202-01-31T12:00:00", "START 0202-01-31T12:00:00 lies outside the years 1980 to 2099"},
      {"audio:rec.wav:9999-12-31T23:59:50", "START 9999-12-31T23:59:50 lies outside the years 1980 to 2099"},
  };
  for (const auto& [text, says] : badStarts) {
    tsr::SourceChoice s;
    std::string err;
    EXPECT_EQ(tsr::source_parse(text, s, &err), -1) << text;
    EXPECT_NE(err.find(says), std::string::npos) << err;
  }
  measured::TempDir dir;
  std::ofstream(dir.path() + "/not.wav") << "RIFF but no sound";
  // A header that claims 2 GHz: refused before the meter asks for its memory.
  {
    std::ofstream wav(dir.path() + "/fast.wav", std::ios::binary);
    auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    wav << "RIFF";
    u32(36 + 8);
    wav << "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(2000000000), u32(4000000000u), u16(2), u16(16);
    wav << "data";
    u32(8);
    u32(0), u32(0);
  }
  {
    std::unique_ptr<tsr::Source> src;
    std::string err;
    tsr::SourceChoice choice;
    ASSERT_EQ(tsr::source_parse("audio:" + dir.path() + "/fast.wav", choice), 0);
    EXPECT_EQ(tsr::source_open(choice, tsr::host_now(), src, &err), -1);
    EXPECT_NE(err.find("a sample rate of 2000000000 Hz"), std::string::npos) << err;
  }
  for (const std::string& f : {dir.path() + "/not.wav", dir.path() + "/missing.flac"}) {
    std::unique_ptr<tsr::Source> src;
    std::string err;
    tsr::SourceChoice choice;
    ASSERT_EQ(tsr::source_parse("audio:" + f, choice), 0);
    EXPECT_EQ(tsr::source_open(choice, tsr::host_now(), src, &err), -1) << f;
    EXPECT_NE(err.find(f), std::string::npos) << err;
  }
}

}  // namespace
