#include "tsr/sources/sim_source.h"

namespace tsr {

void sim_init(SimState& s, SimProfile profile, uint64_t seed) {
  s = SimState{};
  s.profile = profile;
  s.rng.state = seed;
  if (profile == STRESS)
    stress_init(s);
  else
    grid_init(s);
}

Sample sim_next(SimState& s, uint32_t msOfDay) { return s.profile == STRESS ? stress_next(s) : grid_next(s, msOfDay); }

}  // namespace tsr
