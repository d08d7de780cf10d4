// Where the recorder's measurements come from: "sim[:PROFILE][:SEED]",
// "replay:FILE[:SPEED]", or a measured mains: "audio:FILE[:START]" (a recording),
// "alsa:DEVICE" (a sound card's line input), "serial:DEVICE[:BAUD]" (a zero-crossing
// sensor).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tsr/sources/alsa_source.h"
#include "tsr/sources/audio_source.h"
#include "tsr/sources/replay_source.h"
#include "tsr/sources/serial_source.h"
#include "tsr/sources/sim_source.h"
#include "tsr/measure/source_cycle.h"

namespace tsr {

constexpr uint64_t DEFAULT_SEED = 1;

struct SourceChoice {
  enum Kind { SIM, REPLAY, AUDIO, ALSA, SERIAL } kind = SIM;
  SimProfile profile = GRID_CE;
  uint64_t seed = DEFAULT_SEED;
  std::string file;  // replay, audio: the file; alsa: the PCM name; serial: the device
  int baud = DEFAULT_BAUD;
  double speed = 1.0;      // replay: 1 is real time, up to MAX_REPLAY_SPEED
  double startEpoch = -1;  // audio: moment of the first sample; < 0 from the file
  // Set from the command line after parsing.
  double nominalHz = 50;
  double ratePpm = 0;
};
constexpr double MAX_REPLAY_SPEED = 100000.0;

// Parses "sim[:PROFILE][:SEED]" (PROFILE stress or gb), "replay:FILE[:SPEED]" or
// "audio:FILE[:START]", "alsa:DEVICE" or "serial:DEVICE[:BAUD]" into choice: 0, or -1 for text that is not a source.
int source_parse(const std::string& text, SourceChoice& choice);
// True for sources the recorder paces itself, one cycle every 20 ms (sim, replay);
// the others bring their own cycles.
bool source_paced(const SourceChoice& choice);

struct Source {
  SourceChoice choice;
  SimState sim;
  ReplayState replay;
  AudioState audio;
  AlsaState alsa;
  SerialState serial;
  SourceStats stats;
  void (*say)(const std::string&) = nullptr;  // what a live source has to tell the operator
};

int source_open(Source& s, const SourceChoice& choice, std::string* err);
void source_close(Source& s);
// A paced source's measurement of the cycle that starts msOfDay after local midnight.
Sample source_next(Source& s, uint32_t msOfDay);
// A measuring source's cycles that became known since the last call.
void source_take(Source& s, std::vector<SourceCycle>& out);
// True once a recording has been measured to its end.
bool source_done(const Source& s);
// True while the source has more at once (a recording): the loop does not wait.
bool source_busy(const Source& s);
// True while a live source is still measuring its clock before its first readings count.
bool source_settling(const Source& s);
// "simulated Continental European mains (seed 1)", "replay of FILE at 10x", ...
std::string source_describe(const Source& s);

}  // namespace tsr
