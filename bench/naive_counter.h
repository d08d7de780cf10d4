// What the meter is judged against: a reading is a cycle's end and period, and the naive
// counter times the upward zero crossings of the samples, as a frequency counter does,
// with a hold-off of half a nominal cycle so that noise does not count twice.
#pragma once

#include <vector>

#include "bench/mains_signal.h"

namespace bench {

struct Reading {
  double end;  // s
  double periodUs;
};

inline std::vector<Reading> run_naive(const Signal& sig, double nominal) {
  constexpr double SAMPLE_RATE = 48000;  // nominal, as the recipes make them
  std::vector<Reading> rs;
  const long holdoff = long(SAMPLE_RATE / nominal / 2);
  long last = -1;
  for (size_t i = 1; i < sig.samples.size(); ++i) {
    if (!(sig.samples[i - 1] <= 0 && sig.samples[i] > 0)) continue;
    if (last >= 0 && long(i) - last < holdoff) continue;
    if (last >= 0) rs.push_back({double(i) / sig.trueRate, double(long(i) - last) / sig.trueRate * 1e6});
    last = long(i);
  }
  return rs;
}

}  // namespace bench
