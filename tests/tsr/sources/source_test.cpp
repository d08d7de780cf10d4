/*
 * Checks how a source argument is parsed into a SourceChoice, how a recorded day file is decoded
 * and replayed, and how the simulated mains behave over many cycles. The replay and simulator
 * tests set up a state once and then pull one Sample per 20 ms cycle from it, so results depend on
 * the calls being made in order. Only the tests of replay_open touch the file system; the others
 * work on records and bytes built in memory or on seeded simulations, which makes them repeatable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/freq_record.h"
#include "tests/pc/mux/server_fixture.h"
#include "tsr/sources/replay_source.h"
#include "tsr/sources/source.h"

namespace {

TEST(SourceChoice, ParsesSimAndReplay) {
  struct Case {
    const char* text;
    int result;
    tsr::SourceChoice::Kind kind = tsr::SourceChoice::SIM;  // the rest is read only for a source
    tsr::SimProfile profile = tsr::GRID_CE;
    uint64_t seed = 0;
    const char* file = "";
    double speed = 1;
  };
  // Rejected texts give only the result, since the loop stops there for them. A replay path may
  // itself contain colons, so only a last part that is a valid speed is split off:
  // "/a:b/x.frq:2.5" gives speed 2.5, while "/a:b/x.frq" stays whole. The 23-digit seed is refused
  // because it does not fit in 64 bits.
  const Case cases[] = {
      {"sim", 0, tsr::SourceChoice::SIM, tsr::GRID_CE, tsr::DEFAULT_SEED, "", 1},
      {"sim:42", 0, tsr::SourceChoice::SIM, tsr::GRID_CE, 42, "", 1},
      {"sim:gb", 0, tsr::SourceChoice::SIM, tsr::GRID_GB, tsr::DEFAULT_SEED, "", 1},
      {"sim:gb:7", 0, tsr::SourceChoice::SIM, tsr::GRID_GB, 7, "", 1},
      {"sim:stress", 0, tsr::SourceChoice::SIM, tsr::STRESS, tsr::DEFAULT_SEED, "", 1},
      {"sim:stress:0", 0, tsr::SourceChoice::SIM, tsr::STRESS, 0, "", 1},
      {"sim:stress:", -1},
      {"sim:stress:gb", -1},
      {"sim:gb:1:2", -1},
      {"sim:uk", -1},
      {"sim:", -1},
      {"sim:-3", -1},
      {"sim:99999999999999999999999", -1},
      {"replay:D/20240101.frq", 0, tsr::SourceChoice::REPLAY, tsr::GRID_CE, 0, "D/20240101.frq", 1},
      {"replay:D/20240101.frq:60", 0, tsr::SourceChoice::REPLAY, tsr::GRID_CE, 0, "D/20240101.frq", 60},
      {"replay:/a:b/x.frq:2.5", 0, tsr::SourceChoice::REPLAY, tsr::GRID_CE, 0, "/a:b/x.frq", 2.5},
      {"replay:/a:b/x.frq", 0, tsr::SourceChoice::REPLAY, tsr::GRID_CE, 0, "/a:b/x.frq", 1},
      {"replay:x.frq:0", 0, tsr::SourceChoice::REPLAY, tsr::GRID_CE, 0, "x.frq:0",
       1},  // 0 is no speed: part of the name
      {"replay:", -1},
      {"random", -1},
  };
  for (const Case& c : cases) {
    tsr::SourceChoice s;
    ASSERT_EQ(tsr::source_parse(c.text, s), c.result) << c.text;
    if (c.result != 0) continue;
    EXPECT_EQ(s.kind, c.kind) << c.text;
    if (c.kind == tsr::SourceChoice::SIM) {
      EXPECT_EQ(s.profile, c.profile) << c.text;
      EXPECT_EQ(s.seed, c.seed) << c.text;
    } else {
      EXPECT_EQ(s.file, c.file) << c.text;
    }
    EXPECT_EQ(s.speed, c.speed) << c.text;
  }
}

TEST(SourceChoice, KindsAreNamedByTheirPrefixAndListedWhenUnknown) {
  struct Case {
    const char* text;
    const char* kind;  // nullptr: none
  };
  // A bare "sim" is complete, but the other kinds need their colon. The lookup judges the prefix
  // alone, so "sim:uk" still names sim although source_parse refuses it.
  const Case cases[] = {
      {"sim", "sim"},        {"sim:uk", "sim"},    {"simx", nullptr},       {"replay", nullptr},
      {"replay:", "replay"}, {"audio:x", "audio"}, {"alsa:hw:1,0", "alsa"}, {"serial:/dev/ttyS0", "serial"},
      {"Sim", nullptr},      {"", nullptr},
  };
  for (const Case& c : cases) {
    const tsr::SourceKind* k = tsr::source_kind_named(c.text);
    EXPECT_EQ(std::string(k ? k->name : "none"), c.kind ? c.kind : "none") << c.text;
  }
  tsr::SourceChoice s;
  std::string err;
  EXPECT_EQ(tsr::source_parse("sim:uk", s, &err), -1);
  EXPECT_EQ(err,
            "unknown source sim:uk (sim[:stress|:gb][:SEED], replay:FILE[:SPEED], audio:FILE[:START], alsa:DEVICE "
            "or serial:DEVICE[:BAUD])");
}

TEST(ReplaySource, FollowsTheFileAtItsPaceSpeedTimesFasterAndStartsAgain) {
  // Ticks 1000, 1002, 1004 lie at 54925.5, 55035.3 and 55145.2 ms of the day.
  std::vector<FreqRecord> recs = {{1000, 20010}, {1002, PERIOD_NO_VOLTAGE}, {1004, 20020}};
  tsr::ReplayState s;
  // The expected values follow from the position moving on 40 ms before each reading: the first
  // two cycles fall at 54965.5 and 55005.5 ms, still before the loss at 55035.3, the next three at
  // 55045.5 to 55125.5, and the sixth at 55165.5, past the last record.
  tsr::replay_start(s, recs, 2.0);  // 40 ms of the file per 20 ms cycle
  std::vector<int> got;
  for (int i = 0; i < 56; ++i) {
    tsr::Sample x = tsr::replay_next(s);
    // A lost cycle is mapped to -1, so the comparison does not depend on the period such a sample
    // carries.
    got.push_back(x.voltage ? x.periodUs : -1);
  }
  // The last reading holds for a second of real time (2000 ms of the file), then the
  // file starts again: the cycle at 57165.5 ms is past 55145.2 + 2000.
  std::vector<int> expect = {20010, 20010, -1, -1, -1};
  expect.resize(55, 20020);
  expect.push_back(20010);
  EXPECT_EQ(got, expect);
}

TEST(ReplaySource, DecodesWholeRecordsAndDropsPeriodZero) {
  // Three records of six bytes and one stray byte: the middle record has period 0 and the tail is
  // incomplete, so r[1] is the third record.
  const uint8_t b[] = {1, 0, 0, 0, 0x20, 0x4E, 2, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0x21, 0x4E, 9};
  std::vector<FreqRecord> r = tsr::replay_decode(b, sizeof b);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(uint32_t(r[1].ticks), 3u);
  EXPECT_EQ(uint16_t(r[1].periodUs), 20001);
}

TEST(ReplaySource, MissingOrEmptyFileIsAnError) {
  tsr::ReplayState s;
  std::string err;
  EXPECT_EQ(tsr::replay_open(s, "/nonexistent/x.frq", 1, &err), -1);
  EXPECT_NE(err.find("/nonexistent/x.frq"), std::string::npos);
  EXPECT_EQ(tsr::replay_open(s, "/dev/null", 1, &err), -1);
  TempDir dir;  // a FIFO: refused, not waited on for a writer
  std::string fifo = dir.path() + "/20240101.frq";
  // Opening a FIFO for reading normally blocks until a writer appears, so a regression here would
  // show as a hanging test rather than a failed one.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(tsr::replay_open(s, fifo, 1, &err), -1);
  EXPECT_NE(err.find("not a day file"), std::string::npos) << err;
}

TEST(SimSource, SameProfileAndSeedSameMainsOtherSeedOtherMains) {
  for (tsr::SimProfile p : {tsr::GRID_CE, tsr::GRID_GB, tsr::STRESS}) {
    tsr::SimState a, b, c;
    tsr::sim_init(a, p, 7);
    tsr::sim_init(b, p, 7);
    tsr::sim_init(c, p, 8);
    int differ = 0;
    for (uint32_t i = 0; i < 5000; ++i) {
      tsr::Sample x = tsr::sim_next(a, i * 20), y = tsr::sim_next(b, i * 20), z = tsr::sim_next(c, i * 20);
      ASSERT_EQ(x.voltage, y.voltage);
      ASSERT_EQ(x.periodUs, y.periodUs);
      // Two different seeds can still give the same period in some cycles, so the test asks only
      // that more than half of the 5000 differ.
      differ += x.periodUs != z.periodUs;
    }
    EXPECT_GT(differ, 2500) << int(p);
  }
}

TEST(SimSource, AStressDayHasDriftAroundFiftyDipsBelowTheThresholdAndALoss) {
  tsr::SimState s;
  tsr::sim_init(s, tsr::STRESS, tsr::DEFAULT_SEED);
  double sum = 0;
  long n = 0, below492 = 0, dipStarts = 0, lossStarts = 0;
  bool inDip = false, inLoss = false;
  for (long i = 0; i < 24L * 3600 * 50; ++i) {
    tsr::Sample x = tsr::sim_next(s, uint32_t(i % (24L * 3600 * 50) * 20));
    if (!x.voltage) {
      lossStarts += !inLoss;
      inLoss = true;
      continue;
    }
    inLoss = false;
    double hz = 1e6 / x.periodUs;
    ASSERT_GT(hz, 48.5);
    ASSERT_LT(hz, 51.0);
    sum += hz, ++n;
    bool dip = hz < 49.2;
    below492 += dip;
    dipStarts += dip && !inDip;
    // A dip starts below 49.2 Hz and ends only at 49.6 Hz or above, so 49.1, 49.3, 49.1 counts as
    // one dip. This must follow the line that counts starts, which needs the state of the cycle
    // before.
    inDip = hz < 49.6 ? (inDip || dip) : false;
  }
  EXPECT_NEAR(sum / double(n), 50.0, 0.1);
  EXPECT_GE(dipStarts, 10);
  EXPECT_LT(below492, n / 20);  // dips are the exception
  EXPECT_GE(lossStarts, 1);
  EXPECT_LE(lossStarts, 20);
}

}  // namespace
