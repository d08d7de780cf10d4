// How much a poll of an ALSA device reads: everything from a card, a card's worth from a
// PCM that is not paced by a clock.
#include <gtest/gtest.h>

#include "tsr/sources/alsa_budget.h"

namespace {

// Polls every 20 ms of a device that has `avail` frames ready as given, reading what the
// budget allows; the frames read in the first second and whether it counted as paced.
struct Polled {
  double framesRead;
  bool unpaced;
};
Polled poll_a_second(long (*ready)(double t, double read)) {
  tsr::AlsaPace a;
  a.rate = 48000;
  tsr::clock_init(a.clock, 48000);
  a.streamStart = tsr::HostTime{tsr::HostSeconds{100}};
  for (double t = 0; t < 1.0; t += 0.02) {
    long avail = ready(t, double(a.framesRead));
    tsr::HostTime now = a.streamStart + tsr::HostSeconds{t};
    long n = tsr::alsa_read_budget(a, avail, now, now);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, avail);
    a.framesRead += uint64_t(n);
  }
  return {double(a.framesRead), a.unpaced};
}

TEST(AlsaBudget, APacedCardIsReadAsItDeliversAnUnpacedPcmAtItsRate) {
  // A card: what it captured since the start, less what was read.
  Polled card = poll_a_second([](double t, double read) { return long(48000 * t - read); });
  EXPECT_FALSE(card.unpaced);
  EXPECT_NEAR(card.framesRead, 48000 * 0.98, 10);
  // Behind a sound server: a second at once at the start, then at the card's pace.
  Polled burst = poll_a_second([](double t, double read) { return long(48000 * (1 + t) - read); });
  EXPECT_FALSE(burst.unpaced);
  EXPECT_NEAR(burst.framesRead, 48000 * 1.98, 10);
  // A file PCM: its whole buffer, every time.
  Polled file = poll_a_second([](double, double) { return 48000L; });
  EXPECT_TRUE(file.unpaced);
  EXPECT_NEAR(file.framesRead, 48000 * (0.25 + 0.96), 960);
}

}  // namespace
