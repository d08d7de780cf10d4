#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tsr/measure/mains_meter.h"

namespace {

// A mains-like waveform of frequency hz0 + slope t with harmonics, DC offset and noise;
// the voltage is off from offAt for offFor seconds. Cycle k ends at phase k.
struct Wave {
  double rate = 48000, hz0 = 50, slope = 0, amplitude = 0.4, noiseSd = 0.002, clip = 1;
  double offAt = -1, offFor = 0;
  // From stepAt on the amplitude is stepGain times as large and the phase stepTurns ahead.
  double stepAt = -1, stepGain = 1, stepTurns = 0;
};

double phase_at(const Wave& w, double t) { return w.hz0 * t + 0.5 * w.slope * t * t; }

std::vector<float> make(const Wave& w, double seconds, uint32_t seed = 3) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, w.noiseSd);
  std::vector<float> x(size_t(seconds * w.rate));
  for (size_t i = 0; i < x.size(); ++i) {
    double t = double(i) / w.rate;
    bool stepped = w.stepAt >= 0 && t >= w.stepAt;
    double p = 2 * M_PI * (phase_at(w, t) + (stepped ? w.stepTurns : 0));
    double a = w.amplitude * (stepped ? w.stepGain : 1);
    double v = a * (std::sin(p) + 0.05 * std::sin(3 * p) + 0.03 * std::sin(5 * p + 1)) + 0.03;
    if (t >= w.offAt && t < w.offAt + w.offFor) v = 0.03;
    x[i] = float(std::clamp(v, -w.clip, w.clip) + noise(rng));
  }
  return x;
}

std::vector<tsr::MeterCycle> measure(const Wave& w, const std::vector<float>& x,
                                     tsr::MeterReading reading = tsr::METER_CLEAN) {
  tsr::MainsMeter m;
  tsr::meter_init(m, w.rate, w.hz0 < 55 ? 50 : 60, reading);
  std::vector<tsr::MeterCycle> out;
  for (size_t i = 0; i < x.size(); i += 1000)
    tsr::meter_feed(m, x.data() + i, std::min<size_t>(1000, x.size() - i), out);
  tsr::meter_finish(m, out);
  return out;
}

// The true period (µs) of the cycle that ends nearest to a moment (s).
double true_period_us(const Wave& w, double end) {
  double k = std::round(phase_at(w, end));
  auto moment = [&](double ph) {  // phase to time, by Newton's method
    double t = ph / w.hz0;
    for (int i = 0; i < 6; ++i) t -= (phase_at(w, t) - ph) / (w.hz0 + w.slope * t);
    return t;
  };
  return (moment(k) - moment(k - 1)) * 1e6;
}

TEST(MainsMeter, MeasuresEveryCycleOfFiftyAndSixtyHertzGridsToAFractionOfAMicrosecond) {
  struct Case {
    double rate, hz0, slope, clip;
  };
  const Case cases[] = {
      {48000, 49.937, 0, 1},  {44100, 50.21, 0, 1},   {48000, 60.04, 0, 1},  {44100, 59.9, 0, 1},
      {96000, 50.0, 0, 1},    {8000, 60.1, 0, 1},     {48000, 49.5, 1.0, 1},  // a 1 Hz/s ramp
      {48000, 50.3, -1.0, 1}, {48000, 50.05, 0, 0.2},                         // clipped to half the amplitude
  };
  for (const Case& c : cases) {
    Wave w;
    w.rate = c.rate, w.hz0 = c.hz0, w.slope = c.slope, w.clip = c.clip;
    const double seconds = 3;
    std::vector<tsr::MeterCycle> cycles = measure(w, make(w, seconds));
    double worst = 0, sum2 = 0, prevEnd = -1;
    size_t n = 0;
    for (const tsr::MeterCycle& cy : cycles) {
      ASSERT_TRUE(cy.voltage) << c.rate << " " << c.hz0;
      double end = cy.endSample / c.rate;
      double truth = true_period_us(w, end);
      worst = std::max(worst, std::fabs(cy.periodUs - truth));
      sum2 += (cy.periodUs - truth) * (cy.periodUs - truth);
      // No cycle is lost or doubled: each ends one period after the one before.
      if (prevEnd >= 0) { EXPECT_NEAR((end - prevEnd) * 1e6, truth, 20.0) << c.rate << " " << c.hz0 << " at " << end; }
      prevEnd = end;
      ++n;
    }
    double expected = phase_at(w, seconds);
    EXPECT_GT(double(n), expected - 8) << c.rate << " " << c.hz0;
    EXPECT_LE(double(n), expected) << c.rate << " " << c.hz0;
    // The first and the last cycle rest on half a window; the bounds hold for them too.
    double scale = c.rate < 20000 ? 2.5 : 1.0;
    EXPECT_LT(std::sqrt(sum2 / double(n)), 0.5 * scale) << c.rate << " " << c.hz0 << " slope " << c.slope;
    EXPECT_LT(worst, 3.0 * scale) << c.rate << " " << c.hz0 << " slope " << c.slope;
  }
}

// Every cycle that ended before the voltage went has its reading; the first no-input
// cycle ends where it went; readings again within five cycles of its return.
TEST(MainsMeter, VoltageLossAtItsMomentAndBackWithinFive) {
  struct Case {
    double hz0, offAt;
  };
  const Case cases[] = {
      {50, 1.5},     // on an upward crossing
      {50, 1.5004},  // just after one
      {50, 1.51},    // half a cycle on
      {50, 1.5185},  // just before the next
      {42.5, 1.51},  // far below the nominal
      {51, 1.503},  {60, 1.5062},
  };
  for (const Case& k : cases) {
    Wave w;
    w.hz0 = k.hz0, w.offAt = k.offAt, w.offFor = 0.6;
    const double cycle = 1 / w.hz0, back = w.offAt + w.offFor;
    // The last whole cycle before the loss; one ending within a millisecond of it may go either way.
    const double lastWhole = std::floor(w.hz0 * (w.offAt - 0.001)) / w.hz0;
    std::vector<tsr::MeterCycle> cycles = measure(w, make(w, 3.5));
    double firstLoss = -1, lastLoss = -1, lastBefore = -1, prevEnd = -1;
    bool prevVoltage = true;
    for (const tsr::MeterCycle& c : cycles) {
      double end = c.endSample / w.rate;
      bool first = !c.voltage && firstLoss < 0;
      if (prevEnd >= 0) {
        double spacing = end - prevEnd;
        EXPECT_GT(spacing, 0) << k.hz0 << " at " << end;
        // Only the cycle ending at the loss is cut short; no-input cycles are nominal ones,
        // those before the return spread to meet the first reading.
        double room = c.voltage && prevVoltage ? 0.25 * cycle : 0.5 * cycle + 1e-6;
        if (!first) { EXPECT_NEAR(spacing, cycle, room) << k.hz0 << " at " << end; }
      }
      prevVoltage = c.voltage;
      prevEnd = end;
      if (!c.voltage) {
        if (first) firstLoss = end;
        lastLoss = end;
        EXPECT_LT(end, back + 5 * cycle) << k.hz0 << ": no-input long after the voltage is back";
      } else if (end > w.offAt + 2e-4 && end < back + cycle) {
        ADD_FAILURE() << k.hz0 << ": a reading while the voltage is off, at " << end;
      } else {
        if (end < w.offAt) lastBefore = end;
        EXPECT_NEAR(c.periodUs, 1e6 / w.hz0, 3.0) << k.hz0 << " at " << end;
      }
    }
    ASSERT_GT(firstLoss, 0) << k.hz0;
    EXPECT_GE(lastBefore, lastWhole - 2e-4) << k.hz0 << " " << k.offAt << ": the last whole cycle is missing";
    EXPECT_NEAR(firstLoss, w.offAt, 0.002) << k.hz0 << " " << k.offAt;
    EXPECT_GE(lastLoss, back - cycle) << k.hz0;
  }
}

// The fast reading: a 10 % amplitude step or a 10 degree phase step, at any point of a
// cycle, moves the readings more than 5 mHz off for at most 4.5 cycles; everywhere else
// they are within 5 mHz of the true frequency.
TEST(MainsMeter, FastReadingPassesAmplitudeAndPhaseStepsWithinFourAndAHalfCycles) {
  struct Case {
    double hz0, gain, turns;
  };
  const Case cases[] = {
      {50, 1.1, 0},          {50, 0.9, 0}, {50, 1, 10.0 / 360}, {50, 1, -10.0 / 360},
      {49.8, 1, 10.0 / 360}, {60, 1.1, 0}, {60, 1, 10.0 / 360}, {50.3, 0.9, 0},
  };
  constexpr double BAND_HZ = 0.005, LIMIT_CYCLES = 4.5;
  for (const Case& c : cases) {
    for (double at : {1.0, 1.0043, 1.0111, 1.0157}) {  // on a crossing, and a quarter, half, most of a cycle on
      Wave w;
      w.hz0 = c.hz0, w.noiseSd = 0.0002;  // 63 dB SNR
      w.stepAt = at, w.stepGain = c.gain, w.stepTurns = c.turns;
      const double seconds = 2;
      std::vector<tsr::MeterCycle> cycles = measure(w, make(w, seconds), tsr::METER_FAST);
      double first = -1, last = -1;
      size_t n = 0;
      for (const tsr::MeterCycle& cy : cycles) {
        ASSERT_TRUE(cy.voltage);
        double end = cy.endSample / w.rate;
        ++n;
        if (std::fabs(1e6 / cy.periodUs - c.hz0) <= BAND_HZ) continue;
        if (first < 0) first = end;
        last = end;
      }
      EXPECT_GT(double(n), c.hz0 * seconds - 6) << c.hz0;
      ASSERT_GT(first, 0) << c.hz0 << " " << at << ": the step does not show";
      // From the first such reading to the last, the first cycle counted whole.
      double beyond = (last - first) * c.hz0 + 1;
      EXPECT_LE(beyond, LIMIT_CYCLES) << c.hz0 << " gain " << c.gain << " turns " << c.turns << " at " << at;
      // A reading's window reaches 1.5 cycles past its end.
      EXPECT_GT(first, at - 1.6 / c.hz0) << c.hz0 << " at " << at << ": off long before the step";
    }
  }
}

TEST(MainsMeter, SilenceGivesNoInputAndAGapHoldsTheLastPeriod) {
  Wave w;
  w.amplitude = 0;  // only a little noise, far below the level a line input sees
  w.noiseSd = 0.0002;
  std::vector<tsr::MeterCycle> quiet = measure(w, make(w, 1));
  ASSERT_GT(quiet.size(), 35u);
  for (const tsr::MeterCycle& c : quiet) EXPECT_FALSE(c.voltage);

  Wave v;
  v.hz0 = 49.9;
  std::vector<float> x = make(v, 2);
  tsr::MainsMeter m;
  tsr::meter_init(m, v.rate, 50);
  std::vector<tsr::MeterCycle> out;
  tsr::meter_feed(m, x.data(), 48000, out);
  tsr::meter_gap(m, 4800, out);  // 0.1 s lost
  tsr::meter_feed(m, x.data() + 52800, x.size() - 52800, out);
  tsr::meter_finish(m, out);
  double prevEnd = -1;
  for (const tsr::MeterCycle& c : out) {
    ASSERT_TRUE(c.voltage) << c.endSample;
    EXPECT_NEAR(c.periodUs, 1e6 / 49.9, 3.0) << c.endSample;
    if (prevEnd >= 0) { EXPECT_NEAR(c.endSample - prevEnd, 48000 / 49.9, 48000 / 49.9 * 0.25) << c.endSample; }
    prevEnd = c.endSample;
  }
  EXPECT_NEAR(double(out.size()), 2 * 49.9, 6);  // the first and last rest on part of the filters
}

// Noise at a line-input level is no mains: no-input cycles, never readings of whatever
// frequency its phase wanders at. Mains buried in as much noise, or clipped to a square,
// is still mains.
TEST(MainsMeter, NoiseWithoutMainsIsNoInputNoisyOrSquareMainsIsMeasured) {
  struct Case {
    const char* what;
    double amplitude, noiseSd, clip;
    bool mains;
  };
  const Case cases[] = {
      {"white noise", 0, 0.2, 1, false},
      {"loud white noise", 0, 0.5, 1, false},
      {"mains at 0 dB SNR", 0.4, 0.28, 1, true},
      {"mains clipped to a square", 0.4, 0.002, 0.05, true},
  };
  for (const Case& c : cases) {
    Wave w;
    w.amplitude = c.amplitude, w.noiseSd = c.noiseSd, w.clip = c.clip;
    const std::vector<tsr::MeterCycle> cycles = measure(w, make(w, 4));
    ASSERT_GT(cycles.size(), 180u) << c.what;
    size_t readings = 0;
    for (const tsr::MeterCycle& cy : cycles) readings += cy.voltage;
    if (c.mains)
      EXPECT_GE(double(readings), 0.97 * double(cycles.size())) << c.what;
    else
      EXPECT_EQ(readings, 0u) << c.what;
  }
}

}  // namespace
