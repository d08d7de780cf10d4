// The simulations' random numbers: small, fast and the same on every machine for a seed.
#pragma once

#include <cmath>
#include <cstdint>

namespace tsr {

struct SimRandom {
  uint64_t state = 0;
  bool haveSpare = false;
  double spare = 0;
};

inline uint64_t sim_random_bits(SimRandom& r) {
  uint64_t z = (r.state += 0x9E3779B97F4A7C15ull);  // splitmix64
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in [0, 1).
inline double sim_uniform(SimRandom& r) { return double(sim_random_bits(r) >> 11) * (1.0 / 9007199254740992.0); }
inline double sim_uniform(SimRandom& r, double lo, double hi) { return lo + (hi - lo) * sim_uniform(r); }

// Standard normal (Box-Muller, one value kept for the next call).
inline double sim_normal(SimRandom& r) {
  if (r.haveSpare) {
    r.haveSpare = false;
    return r.spare;
  }
  double u = sim_uniform(r), v = sim_uniform(r);
  double rad = std::sqrt(-2.0 * std::log(u > 0 ? u : 1e-300));
  r.spare = rad * std::sin(2.0 * M_PI * v);
  r.haveSpare = true;
  return rad * std::cos(2.0 * M_PI * v);
}

}  // namespace tsr
