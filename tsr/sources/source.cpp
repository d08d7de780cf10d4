#include "tsr/sources/source.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "pc/clock.h"
#include "tsr/sources/moment.h"

namespace tsr {
namespace {

constexpr size_t MOMENT_LEN = 19;  // YYYY-MM-DDTHH:MM:SS

bool parse_seed(const std::string& t, uint64_t& out) {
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
  if (*end || !(v > 0) || v > MAX_REPLAY_SPEED) return false;
  out = v;
  return true;
}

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

// "[PROFILE][:SEED]" after "sim:".
bool parse_sim(const std::string& t, SourceChoice& choice) {
  size_t colon = t.find(':');
  std::string name = t.substr(0, colon);
  for (const ProfileName& p : PROFILES) {
    if (!*p.name || name != p.name) continue;
    choice.profile = p.profile;
    return colon == std::string::npos || parse_seed(t.substr(colon + 1), choice.seed);
  }
  return parse_seed(t, choice.seed);
}

// "FILE[:START]": a last part that reads as a moment is the start.
int parse_audio(const std::string& rest, SourceChoice& choice) {
  choice.kind = SourceChoice::AUDIO;
  choice.file = rest;
  if (rest.size() > MOMENT_LEN + 1 && rest[rest.size() - MOMENT_LEN - 1] == ':' &&
      parse_local_moment(rest.substr(rest.size() - MOMENT_LEN), &choice.startEpoch))
    choice.file.resize(rest.size() - MOMENT_LEN - 1);
  return choice.file.empty() ? -1 : 0;
}

// "DEVICE[:BAUD]": a last part of digits is the baud rate, which must be one a line has.
int parse_serial(const std::string& rest, SourceChoice& choice) {
  choice.kind = SourceChoice::SERIAL;
  choice.file = rest;
  size_t colon = rest.rfind(':');
  std::string tail = colon == std::string::npos ? "" : rest.substr(colon + 1);
  uint64_t baud = 0;
  if (parse_seed(tail, baud)) {
    if (baud > 1000000 || !serial_baud_known(int(baud))) return -1;
    choice.baud = int(baud);
    choice.file.resize(colon);
  }
  return choice.file.empty() ? -1 : 0;
}

}  // namespace

int source_parse(const std::string& text, SourceChoice& choice) {
  choice = SourceChoice{};
  if (text == "sim") return 0;
  if (text.rfind("sim:", 0) == 0) return parse_sim(text.substr(4), choice) ? 0 : -1;
  if (text.rfind("audio:", 0) == 0) return parse_audio(text.substr(6), choice);
  if (text.rfind("serial:", 0) == 0) return parse_serial(text.substr(7), choice);
  if (text.rfind("alsa:", 0) == 0) {
    choice.kind = SourceChoice::ALSA;
    choice.file = text.substr(5);
    return choice.file.empty() ? -1 : 0;
  }
  if (text.rfind("replay:", 0) != 0) return -1;
  choice.kind = SourceChoice::REPLAY;
  std::string rest = text.substr(7);
  // A file name may hold ':' itself; a last part that reads as a speed is the speed.
  size_t colon = rest.rfind(':');
  if (colon != std::string::npos && parse_speed(rest.substr(colon + 1), choice.speed)) rest.resize(colon);
  choice.file = rest;
  return choice.file.empty() ? -1 : 0;
}

bool source_paced(const SourceChoice& choice) {
  return choice.kind == SourceChoice::SIM || choice.kind == SourceChoice::REPLAY;
}

int source_open(Source& s, const SourceChoice& choice, std::string* err) {
  source_close(s);
  s = Source{};
  s.choice = choice;
  switch (choice.kind) {
    case SourceChoice::SIM: sim_init(s.sim, choice.profile, choice.seed); return 0;
    case SourceChoice::REPLAY: return replay_open(s.replay, choice.file, choice.speed, err);
    case SourceChoice::AUDIO:
      return audio_open(s.audio, choice.file, choice.startEpoch, choice.ratePpm, choice.nominalHz, err);
    case SourceChoice::ALSA: return alsa_open(s.alsa, choice.file, choice.nominalHz, pc::clock_host_seconds(), err);
    case SourceChoice::SERIAL:
      return serial_open(s.serial, choice.file, choice.baud, choice.nominalHz, pc::clock_host_seconds(), err);
  }
  return -1;
}

void source_close(Source& s) {
  audio_close(s.audio);
  alsa_close(s.alsa);
  serial_close(s.serial);
}

Sample source_next(Source& s, uint32_t msOfDay) {
  return s.choice.kind == SourceChoice::SIM ? sim_next(s.sim, msOfDay) : replay_next(s.replay);
}

void source_take(Source& s, std::vector<SourceCycle>& out) {
  if (s.choice.kind == SourceChoice::AUDIO) audio_take(s.audio, out, s.stats);
  if (s.choice.kind == SourceChoice::ALSA) alsa_take(s.alsa, pc::clock_host_seconds(), out, s.stats, s.say);
  if (s.choice.kind == SourceChoice::SERIAL) serial_take(s.serial, pc::clock_host_seconds(), out, s.stats, s.say);
}

bool source_settling(const Source& s) {
  return s.choice.kind == SourceChoice::ALSA && alsa_settling(s.alsa, pc::clock_host_seconds());
}

bool source_done(const Source& s) { return s.choice.kind == SourceChoice::AUDIO && s.audio.ended; }

bool source_busy(const Source& s) { return s.choice.kind == SourceChoice::AUDIO && !s.audio.ended; }

std::string source_describe(const Source& s) {
  const SourceChoice& choice = s.choice;
  char buf[160];
  switch (choice.kind) {
    case SourceChoice::SIM: {
      const char* name = "";
      for (const ProfileName& p : PROFILES)
        if (p.profile == choice.profile) name = p.described;
      std::snprintf(buf, sizeof buf, "simulated %s mains (seed %llu)", name,
                    static_cast<unsigned long long>(choice.seed));
      return buf;
    }
    case SourceChoice::REPLAY:
      std::snprintf(buf, sizeof buf, " at %gx", choice.speed);
      return "replay of " + choice.file + buf;
    case SourceChoice::AUDIO: {
      const AudioState& a = s.audio;
      std::snprintf(buf, sizeof buf, " (%g Hz, %d channel%s, %.1f s, %g Hz mains, clock %+g ppm) from ", a.rate,
                    a.channels, a.channels == 1 ? "" : "s", a.frames / a.trueRate, choice.nominalHz, choice.ratePpm);
      return "recording " + choice.file + buf + format_local_moment(a.startEpoch);
    }
    case SourceChoice::ALSA: return alsa_describe(s.alsa);
    case SourceChoice::SERIAL: return serial_describe(s.serial) + (choice.nominalHz == 50 ? "" : ", 60 Hz mains");
  }
  return "";
}

}  // namespace tsr
