// Whether a waveform holds a mains fundamental at all. Hiss or white noise has a level,
// and its phase against the nominal frequency wanders like a frequency of 30 to 60 Hz,
// but its power is spread over the whole band: the fundamental's share of it is tiny. A
// mains waveform through an adapter, harmonics, clipping and noise included, is mostly
// fundamental (a square wave still 81 %).
#pragma once

namespace tsr {

constexpr double PRESENCE_LOSS_SHARE = 0.2;     // below it: no mains in the input
constexpr double PRESENCE_RECOVER_SHARE = 0.3;  // above it again: mains
constexpr double PRESENCE_DC_SEC = 0.5;         // the offset followed this slowly
constexpr double PRESENCE_POWER_CYCLES = 2;     // the power averaged over this many cycles

struct MainsPresence {
  double dcStep = 0, powerStep = 0;
  double dc = 0, power = 0;  // of the input: offset, and mean square without it
  bool present = false;
};

void presence_init(MainsPresence& p, double sampleRate, double nominalHz);

inline void presence_feed(MainsPresence& p, double x) {
  p.dc += (x - p.dc) * p.dcStep;
  const double ac = x - p.dc;
  p.power += (ac * ac - p.power) * p.powerStep;
}

// The fundamental's share of the input's power, for its amplitude (of full scale).
double presence_share(const MainsPresence& p, double amplitude);
// Decides again for the fundamental's amplitude now; whether mains is present.
bool presence_update(MainsPresence& p, double amplitude);

}  // namespace tsr
