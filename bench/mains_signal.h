// Synthetic mains waveforms whose true period is known for every cycle, for the
// accuracy benchmark: a frequency trajectory, harmonics, DC offset, slow amplitude
// changes, clipping, white noise, 16-bit samples and a sample clock that runs off; for the
// measurement standards' test conditions also a single harmonic, an interfering tone,
// amplitude steps and modulation, and a phase step.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace bench {

struct SignalRecipe {
  double nominalRate = 48000;  // what the samples claim
  double clockPpm = 50;        // the sample clock's error: true rate = nominal (1 + ppm)
  double seconds = 30;
  double snrDb = 40;       // fundamental power against the white noise's
  double amplitude = 0.5;  // of the fundamental, full scale 1
  double third = 0.05, fifth = 0.03, dc = 0.05;
  double clip = 0.62;
  uint32_t seed = 1;
  std::function<double(double)> hz;             // frequency at a moment (s)
  double slowSwing = 0.2;                       // amplitude swing over 11 s
  std::function<double(double)> gain;           // the amplitude's factor at a moment; none: 1
  int harmonic = 0;                             // one more harmonic of this order ...
  double harmonicLevel = 0;                     // ... at this fraction of the fundamental
  double toneHz = 0, toneLevel = 0;             // an interfering tone, fraction of the fundamental
  double phaseStepAt = -1, phaseStepTurns = 0;  // the waveform's phase jumps here
};

struct Signal {
  std::vector<float> samples;
  std::vector<double> cycleEnds;  // true ends of the cycles, s
  double trueRate = 0;
};

inline Signal make_signal(const SignalRecipe& s) {
  Signal out;
  out.trueRate = s.nominalRate * (1 + s.clockPpm * 1e-6);
  size_t n = size_t(s.seconds * s.nominalRate);
  out.samples.resize(n);
  std::mt19937 rng(s.seed);
  double sigma = s.amplitude / std::sqrt(2.0) * std::pow(10.0, -s.snrDb / 20.0);
  std::normal_distribution<double> noise(0.0, sigma);
  double dt = 1.0 / out.trueRate, phase = 0.25, prevHz = s.hz(0);  // starts mid-cycle
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) * dt;
    if (i > 0) {
      double hz = s.hz(t);
      double next = phase + 0.5 * (prevHz + hz) * dt;
      for (double k = std::floor(phase) + 1; k <= next; k += 1)
        out.cycleEnds.push_back(t - dt + (k - phase) / (next - phase) * dt);
      phase = next;
      prevHz = hz;
    }
    double w = 2 * M_PI * (phase + (s.phaseStepAt >= 0 && t >= s.phaseStepAt ? s.phaseStepTurns : 0));
    double a = s.amplitude * (1 + s.slowSwing * std::sin(2 * M_PI * t / 11.0)) * (s.gain ? s.gain(t) : 1.0);
    double x = a * (std::sin(w) + s.third * std::sin(3 * w + 0.3) + s.fifth * std::sin(5 * w + 1.1) +
                    s.harmonicLevel * std::sin(s.harmonic * w + 0.7)) +
               s.amplitude * s.toneLevel * std::sin(2 * M_PI * s.toneHz * t + 0.4) + s.dc;
    x = std::clamp(x, -s.clip, s.clip) + noise(rng);
    out.samples[i] = float(std::round(std::clamp(x, -1.0, 1.0) * 32767.0) / 32767.0);
  }
  return out;
}

}  // namespace bench
