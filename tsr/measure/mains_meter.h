// The measuring core that every sound source shares: samples of a mains-derived
// waveform in, one reading per mains cycle out.
//
// The signal is mixed down with the nominal frequency and low-passed by three cascaded
// moving averages, which leave the fundamental's phase, delayed by a known number of
// samples, and its amplitude. A cycle ends where that phase passes the fundamental's
// upward zero crossing (interpolated between phase points, so sub-sample); its period
// comes from a least-squares parabola through the phase over the cycles centred on it,
// which follows ramps without lag and averages the noise. The clean reading (the
// default) averages over one, one and two nominal cycles and fits over FIT_CYCLES: zeros
// at DC, at every harmonic and every half nominal off it (a tone at 25 or 75 Hz beside
// 50 Hz is gone, one near them held down). The fast reading averages over one and two
// half cycles (zeros at DC and the harmonics, a triple one at twice the nominal, where
// the mixed-down fundamental's mirror lies) and fits over two cycles: a reading rests on
// four cycles instead of ten, so a step passes within four, at about four times the
// noise, and tones off the nominal get through.
//
// Voltage loss: the fundamental's amplitude over the last cycle falls below
// LOSS_FRACTION of its recent level, or below MIN_LEVEL of full scale, or the input holds
// no mains at all (noise: see MainsPresence). It is seen within a cycle, and the moment
// it went is found from how the amplitude fell. The phase track is carried on from its
// last clean points to that moment, so the cycles ending before it are measured; the
// first no-input cycle ends there, the ones after it are of the nominal length. The
// voltage is back when the amplitude rises above RECOVER_FRACTION of the recent level
// (which decays during a loss, so a supply that returns lower is accepted too); the
// first reading follows a few cycles later.
//
// A gap in the samples (a capture overrun) ends the phase track; the cycles of the gap
// and of the restart hold the last period, so the moments run on without a hole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "tsr/measure/mains_presence.h"
#include "tsr/measure/meter_reading.h"

namespace tsr {

constexpr double LOSS_FRACTION = 0.3;
constexpr double RECOVER_FRACTION = 0.5;
constexpr double MIN_LEVEL = 0.001;  // of full scale, -60 dBFS
constexpr int FIT_CYCLES = 6;
constexpr int METER_AVERAGES = 3;

// A moving sum of the mixed signal over a ring of samples.
struct MeterAverage {
  std::vector<double> re, im;
  double sumRe = 0, sumIm = 0;
  size_t pos = 0;
};

struct MeterCycle {
  double endSample = 0;  // where the cycle ended, in samples of the stream (fractional)
  double periodUs = 0;   // when voltage
  bool voltage = false;
};

struct MeterPoint {
  uint64_t n = 0;    // the sample after which it was taken
  double tau = 0;    // the input moment it stands for, in samples
  double turns = 0;  // the fundamental's phase, in turns, unwrapped
  bool valid = false;
  bool loss = false;  // invalid because the voltage was lost (not a restart)
};

struct MeterPending {
  double start = 0, end = 0;  // in samples
  double periodUs = 0;        // known already (a cycle carried on to a loss); 0: fitted
};

struct MainsMeter {
  MeterReading reading = METER_CLEAN;
  double fitCycles = FIT_CYCLES;
  double carryCycles = FIT_CYCLES;
  double sampleRate = 48000;  // of the stream, nominal
  double rateForUs = 48000;   // the true rate, for converting to microseconds
  double nominalHz = 50;
  int boxLen = 960;    // one nominal cycle in samples
  int pointStep = 60;  // samples between phase points
  double turnsPerSample = 0;
  // Mixer and the moving averages, the first one nominal cycle long (it gives the amplitude).
  double oscRe = 1, oscIm = 0, stepRe = 1, stepIm = 0;
  std::array<MeterAverage, METER_AVERAGES> average;
  int averages = 0;
  uint64_t filled = 0;  // samples since the last restart
  uint64_t n = 0;       // samples of the stream so far, gaps included
  int untilPoint = 0;
  // Phase unwrapping.
  bool havePhase = false;
  double lastAngle = 0, lastTurns = 0;
  // Level and voltage.
  double level = 0;      // recent amplitude of the fundamental, of full scale
  double amplitude = 0;  // over the last cycle
  bool voltage = false;
  bool everVoltage = false;
  MainsPresence presence;
  uint64_t lastBad = 0;                // last sample known lost or restarted
  std::deque<double> recentAmplitude;  // of the last points, the newest at n
  double lossAt = -1;                  // where the voltage went, in samples, until its cycles are out
  bool anyBad = false;
  // Points waiting for a cycle to confirm them, and the current valid run.
  std::deque<MeterPoint> unconfirmed;
  std::vector<MeterPoint> run;
  bool haveCrossing = false;
  double lastCrossing = 0;
  std::deque<MeterPending> pending;
  // The cycle timeline.
  bool timelineStarted = false;
  double lastEnd = 0;       // end of the last cycle given out
  double lastPeriodUs = 0;  // of the last measured cycle
  bool gapIsLoss = true;    // what the cycles between runs are
};

// sampleRate: the stream's nominal rate; nominalHz 50 or 60.
void meter_init(MainsMeter& m, double sampleRate, double nominalHz, MeterReading reading = METER_CLEAN);
// The true sample rate (a measured or known clock error), used for the periods.
void meter_set_true_rate(MainsMeter& m, double rate);
// Samples as fractions of full scale; the cycles that became known go to out.
void meter_feed(MainsMeter& m, const float* x, size_t count, std::vector<MeterCycle>& out);
// lost samples are missing here (overrun): the phase track restarts after them. noInput:
// nothing is known of them (a damaged stretch of a file), so their cycles are no-input
// cycles instead of holding the last period.
void meter_gap(MainsMeter& m, uint64_t lost, std::vector<MeterCycle>& out, bool noInput = false);
// The end of the stream: the cycles still waiting for their window are given out.
void meter_finish(MainsMeter& m, std::vector<MeterCycle>& out);
// Span of samples one reading rests on (the fit window and the filter).
double meter_span_samples(const MainsMeter& m);

}  // namespace tsr
