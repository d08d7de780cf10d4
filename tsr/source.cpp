/*
 * Turns a source text into a SourceSpec and runs the simulation or replay it names. source_open
 * stores the spec in the Source, and source_next picks the generator by that stored kind, so
 * opening must come first.
 */
#include "tsr/source.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tsr {
namespace {

bool parse_seed(const std::string& t, uint64_t& out) {
  // The largest 64-bit value has 20 digits; a 20-digit number above it is caught through errno.
  if (t.empty() || t.size() > 20) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  errno = 0;
  unsigned long long v = std::strtoull(t.c_str(), nullptr, 10);
  if (errno) return false;
  out = v;
  return true;
}

bool parse_speed(const std::string& t, double& out) {
  if (t.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // Written as !(v > 0) so that NaN is refused too.
  if (*end || !(v > 0) || v > kMaxReplaySpeed) return false;
  out = v;
  return true;
}

}  // namespace

int source_parse(const std::string& text, SourceSpec& spec) {
  spec = SourceSpec{};
  if (text == "sim") return 0;
  if (text.rfind("sim:", 0) == 0) return parse_seed(text.substr(4), spec.seed) ? 0 : -1;
  if (text.rfind("replay:", 0) != 0) return -1;
  spec.kind = SourceSpec::REPLAY;
  std::string rest = text.substr(7);
  // A file name may hold ':' itself; a last part that reads as a speed is the speed.
  size_t colon = rest.rfind(':');
  // "replay:a:b:10" gives file a:b at speed 10; "replay:a:b" keeps a:b whole, and the speed stays
  // 1 because a failed parse leaves it untouched.
  if (colon != std::string::npos && parse_speed(rest.substr(colon + 1), spec.speed)) rest.resize(colon);
  spec.file = rest;
  return spec.file.empty() ? -1 : 0;
}

int source_open(Source& s, const SourceSpec& spec, std::string* err) {
  s = Source{};
  s.spec = spec;
  if (spec.kind == SourceSpec::SIM) {
    sim_init(s.sim, spec.seed);
    return 0;
  }
  return replay_open(s.replay, spec.file, spec.speed, err);
}

Sample source_next(Source& s) {
  return s.spec.kind == SourceSpec::SIM ? sim_next(s.sim) : replay_next(s.replay);
}

std::string source_describe(const SourceSpec& spec) {
  char buf[64];
  if (spec.kind == SourceSpec::SIM) {
    std::snprintf(buf, sizeof buf, "simulated mains (seed %llu)", static_cast<unsigned long long>(spec.seed));
    return buf;
  }
  std::snprintf(buf, sizeof buf, " at %gx", spec.speed);
  return "replay of " + spec.file + buf;
}

}  // namespace tsr
