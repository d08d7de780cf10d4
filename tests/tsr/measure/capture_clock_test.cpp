#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tsr/measure/capture_clock.h"

namespace {

// A card at 48 kHz whose clock is off by ppm, polled every 20 ms by a process that wakes
// up late by up to lateMs and whose pointer moves a period of `period` frames at a time.
struct Card {
  double ppm, lateMs;
  int period;
};

TEST(CaptureClock, MeasuresTheCardsClockThroughLateWakeUpsAndCoarsePointers) {
  const Card cards[] = {{50, 0, 1}, {-87, 8, 480}, {100, 15, 1024}, {0, 3, 256}};
  for (const Card& card : cards) {
    std::mt19937 rng(5);
    std::exponential_distribution<double> late(1.0 / (card.lateMs + 1e-9));
    tsr::CaptureClock c;
    tsr::clock_init(c, 48000);
    const double rate = 48000 * (1 + card.ppm * 1e-6), start = 1000.0;
    for (double t = 0; t < 600; t += 0.02) {                                       // the ten minutes the fit spans
      double at = t + (card.lateMs > 0 ? std::min(late(rng), 50.0) / 1000.0 : 0);  // late by ms
      double frames = std::floor(at * rate / card.period) * card.period;
      tsr::clock_observe(c, tsr::HostTime{tsr::HostSeconds{start + at}}, frames);
      if (t > 90) { ASSERT_TRUE(tsr::clock_measured(c)) << card.ppm << " ppm at " << t << " s"; }
    }
    EXPECT_NEAR(tsr::clock_ppm(c), card.ppm, 1.0) << card.ppm << " ppm, late " << card.lateMs;
    // The moment of a frame, within a period of the card's pointer.
    double frame = 590.0 * rate;
    EXPECT_NEAR(tsr::clock_time_of(c, frame).time_since_epoch().count(), start + 590.0, 0.0005 + card.period / 48000.0)
        << card.ppm;
    // A new stream counts from 0 again; the measured error is kept until it is measured anew.
    tsr::clock_restart(c);
    EXPECT_FALSE(tsr::clock_measured(c));
    EXPECT_NEAR(tsr::clock_ppm(c), card.ppm, 1.0);
  }
}

// What a sound server does: no frames for its first 1.8 s, then 960-frame chunks; now and
// then its pointer stands still for a second and then catches up, so those windows look
// late. Polls come every 20 ms and a little, up to a poll late. Once measured, the figure
// is never far off, and two minutes in it is within a ppm.
TEST(CaptureClock, ALateStreamStartStallsAndBurstsDoNotBendTheLine) {
  for (double ppm : {0.0, 40.0, -120.0}) {
    tsr::CaptureClock c;
    tsr::clock_init(c, 48000);
    const double rate = 48000 * (1 + ppm * 1e-6), start = 500.0, silent = 1.8;
    double worst = 0, firstMeasured = -1;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> late(0, 0.02);
    for (double p = 0; p < 120; p += 0.0203) {  // 20 ms and the time a poll takes
      double t = p + late(rng),
             seen = std::fmod(t, 13.0) > 12.0 ? std::floor(t / 13.0) * 13.0 + 12.0 : t;  // a stall every 13 s
      double frames = seen < silent ? 0 : std::floor((seen - silent) * rate / 960) * 960;
      tsr::clock_observe(c, tsr::HostTime{tsr::HostSeconds{start + t}}, frames);
      if (tsr::clock_measured(c)) {
        if (firstMeasured < 0) firstMeasured = t;
        worst = std::max(worst, std::fabs(tsr::clock_ppm(c) - ppm));
      }
    }
    EXPECT_GT(firstMeasured, silent) << ppm;
    EXPECT_LT(firstMeasured, 90) << ppm;
    EXPECT_LT(worst, tsr::CLOCK_TRUSTED_PPM * 4) << ppm;
    EXPECT_NEAR(tsr::clock_ppm(c), ppm, 1.0);
  }
}

// A correction that starts or changes eases in at a bounded pace, never a jump.
TEST(CaptureClock, TheAppliedCorrectionIsSlewed) {
  struct Step {
    double at, target, expected;
  };
  const Step steps[] = {{100, 0, 0},    {101, 80, 5},    {103, 80, 15},        {120, 80, 80},
                        {121, -20, 75}, {140, -20, -20}, {140.1, -20.2, -20.2}};
  tsr::ClockSlew s;
  for (const Step& st : steps)
    EXPECT_NEAR(tsr::clock_slew(s, st.target, tsr::HostTime{tsr::HostSeconds{st.at}}), st.expected, 1e-9) << st.at;
}

}  // namespace
