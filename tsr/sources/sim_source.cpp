/*
 * Turns a simulation text and seed into a Source that gives one simulated mains cycle per call.
 * Parsing fills a SourceChoice, opening builds the object from it, and the object owns the whole
 * SimState. sim_init must come first, since it clears that state; sim_join_grid then adds to it,
 * and sim_next picks the stress or the grid generator for the profile.
 */
#include "tsr/sources/sim_source.h"

#include <cstdio>

#include "tsr/sources/source_kinds.h"

namespace tsr {
namespace {

struct ProfileName {
  const char* name;
  SimProfile profile;
  const char* described;
};
// The default profile has no name of its own: "sim" and "sim:SEED".
constexpr ProfileName PROFILES[] = {
    {"", GRID_CE, "Continental European"},
    {"gb", GRID_GB, "British"},
    {"stress", STRESS, "stress (dips below 49.2 Hz)"},
};

class SimSource : public Source {
 public:
  explicit SimSource(const SourceChoice& choice) : Source(SIM_KIND), profile_(choice.profile), seed_(choice.seed) {
    sim_init(state_, profile_, seed_);
    if (choice.oneGrid) sim_join_grid(state_, choice.delayMs, choice.tripEverySec, choice.localSeed);
  }
  Sample next(uint32_t msOfDay) override { return sim_next(state_, msOfDay); }
  std::string describe() const override {
    const char* name = "";
    for (const ProfileName& p : PROFILES)
      if (p.profile == profile_) name = p.described;
    char buf[160];
    std::snprintf(buf, sizeof buf, "simulated %s mains (seed %llu)", name, static_cast<unsigned long long>(seed_));
    if (state_.fleet.on && state_.fleet.delayMs > 0)
      return std::string(buf) + ", " + std::to_string(state_.fleet.delayMs) + " ms from the grid";
    return buf;
  }

 private:
  SimProfile profile_;
  uint64_t seed_;
  SimState state_;
};

// "[PROFILE][:SEED]" after "sim:".
int parse_sim(const std::string& t, SourceChoice& choice) {
  size_t colon = t.find(':');
  std::string name = t.substr(0, colon);
  for (const ProfileName& p : PROFILES) {
    // Without this skip the empty name in ":5" would match the default profile; now such text
    // reaches the last line, where the colon fails the decimal parse.
    if (!*p.name || name != p.name) continue;
    choice.profile = p.profile;
    // "gb:7" sets seed 7, "gb" keeps the seed already in choice, and "gb:" fails because an empty
    // seed is no number.
    return colon == std::string::npos || source_parse_decimal(t.substr(colon + 1), choice.seed) ? 0 : -1;
  }
  return source_parse_decimal(t, choice.seed) ? 0 : -1;
}

int open_sim(const SourceChoice& choice, HostTime, std::unique_ptr<Source>& out, std::string*) {
  out = std::make_unique<SimSource>(choice);
  return 0;
}

}  // namespace

extern const SourceKind SIM_KIND = {SourceChoice::SIM, "sim",   true, "sim[:stress|:gb][:SEED]", PACED,
                                    parse_sim,         open_sim};

void sim_init(SimState& s, SimProfile profile, uint64_t seed) {
  s = SimState{};
  s.profile = profile;
  // Must precede the profile's init: stress_init already draws its starting drifts from this
  // generator.
  s.rng.state = seed;
  if (profile == STRESS)
    stress_init(s);
  else
    grid_init(s);
}

void sim_join_grid(SimState& s, uint32_t delayMs, uint32_t tripEverySec, uint64_t localSeed) {
  s.fleet.on = true;
  // Takes the generator's state as sim_init left it, so this call has to follow sim_init.
  s.fleet.gridSeed = s.rng.state;
  s.fleet.delayMs = delayMs;
  s.fleet.tripEverySec = tripEverySec;
  s.fleet.localSeed = localSeed;
}

Sample sim_next(SimState& s, uint32_t msOfDay) { return s.profile == STRESS ? stress_next(s) : grid_next(s, msOfDay); }

}  // namespace tsr
