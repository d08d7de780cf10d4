/*
 * Judges mains by the fundamental's share of the smoothed input power, with hysteresis.
 */
#include "tsr/measure/mains_presence.h"

#include <algorithm>

namespace tsr {

void presence_init(MainsPresence& p, double sampleRate, double nominalHz) {
  p = MainsPresence{};
  p.dcStep = std::min(1.0, 1.0 / (PRESENCE_DC_SEC * sampleRate));
  p.powerStep = std::min(1.0, nominalHz / (PRESENCE_POWER_CYCLES * sampleRate));
}

double presence_share(const MainsPresence& p, double amplitude) {
  // Zero power (digital silence) or NaN counts as no mains.
  if (!(p.power > 0)) return 0;
  return std::min(1.0, 0.5 * amplitude * amplitude / p.power);  // a sine's power is A²/2
}

bool presence_update(MainsPresence& p, double amplitude) {
  const double share = presence_share(p, amplitude);
  // A share of 0.25 keeps mains present but cannot bring it back.
  p.present = share >= (p.present ? PRESENCE_LOSS_SHARE : PRESENCE_RECOVER_SHARE);
  return p.present;
}

}  // namespace tsr
