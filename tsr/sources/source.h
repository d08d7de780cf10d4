// Where the recorder's measurements come from: "sim[:PROFILE][:SEED]",
// "replay:FILE[:SPEED]", or a measured mains: "audio:FILE[:START]" (a recording),
// "alsa:DEVICE" (a sound card's line input), "serial:DEVICE[:BAUD]" (a zero-crossing
// sensor). Each kind lives in a file of its own behind the Source interface; the table
// of kinds in source.cpp is the one place that names them all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tsr/measure/host_time.h"
#include "tsr/measure/meter_reading.h"
#include "tsr/measure/source_cycle.h"
#include "tsr/sources/sim_source.h"

namespace tsr {

constexpr uint64_t DEFAULT_SEED = 1;
constexpr int DEFAULT_BAUD = 9600;
constexpr double MAX_REPLAY_SPEED = 100000.0;

struct SourceChoice {
  enum Kind { SIM, REPLAY, AUDIO, ALSA, SERIAL } kind = SIM;
  SimProfile profile = GRID_CE;
  uint64_t seed = DEFAULT_SEED;
  std::string file;  // replay, audio: the file; alsa: the PCM name; serial: the device
  int baud = DEFAULT_BAUD;
  double speed = 1.0;      // replay: 1 is real time, up to MAX_REPLAY_SPEED
  double startEpoch = -1;  // audio: moment of the first sample; < 0 from the file
  // A text of the kind with a part that is wrong: what is wrong with it, for the message.
  std::string problem;
  // Set from the command line after parsing.
  double nominalHz = 50;
  double ratePpm = 0;
  MeterReading reading = METER_CLEAN;  // audio, alsa: the meter's
  // sim: a site of one grid (see SimFleet).
  bool oneGrid = false;
  uint32_t delayMs = 0, tripEverySec = 0;
  uint64_t localSeed = 0;
};

// How a source's cycles reach the recorder.
enum SourceDelivery {
  PACED,      // the recorder asks for one 20 ms cycle at a time on its own clock (50 Hz mains)
  LIVE,       // measured as they come, with moments on the host's clock
  RECORDING,  // measured as fast as the machine allows, with moments of their own; ends
};

// What a live source tells the operator, ranked as the journal ranks messages (the
// numbers are syslog's).
enum SourceNews : int { SOURCE_WARNING = 4, SOURCE_NOTICE = 5 };
using SourceSay = void (*)(SourceNews rank, const std::string& text);

struct SourceKind;

// One open source. Closing it is destroying it.
class Source {
 public:
  explicit Source(const SourceKind& k) : kind(k) {}
  virtual ~Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  SourceDelivery delivery() const;
  // PACED: the measurement of the cycle that starts msOfDay after local midnight
  // (wall-clock time, which the simulated market hours follow).
  virtual Sample next(uint32_t msOfDay);
  // LIVE and RECORDING: the cycles that became known since the last call; now is when
  // the recorder asks.
  virtual void take(HostTime now, std::vector<SourceCycle>& out);
  // RECORDING: measured to its end.
  virtual bool done() const { return false; }
  // RECORDING: ended at a damage that nothing after could be read past.
  virtual bool incomplete() const { return false; }
  // RECORDING: the moments of its first and last sample; false when not known.
  virtual bool span(StandardMs*, StandardMs*) const { return false; }
  // More at once (a recording not at its end yet): the loop does not wait.
  virtual bool busy() const { return false; }
  // LIVE: still measuring its clock before its first readings count.
  virtual bool settling(HostTime) const { return false; }
  // "simulated Continental European mains (seed 1)", "replay of FILE at 10x", ...
  virtual std::string describe() const = 0;
  // Lets go of the device or file without closing it: after a fork it is the other
  // process's, and closing it here could stop it there too.
  virtual void disown() {}

  const SourceKind& kind;
  SourceStats stats;
  SourceSay say = nullptr;  // where a live source's messages go; nowhere when null
};

// A kind of source: its entry in the table of kinds.
struct SourceKind {
  SourceChoice::Kind id;
  const char* name;  // the text before ':'
  bool nameAlone;    // the name alone is a source too ("sim")
  const char* form;  // for messages: "replay:FILE[:SPEED]"
  SourceDelivery delivery;
  // The text after "name:" into choice, whose kind is set already: 0, or -1 when the
  // text is no such source.
  int (*parse)(const std::string& rest, SourceChoice& choice);
  // Opens the chosen source at now: 0, or -1 with a message.
  int (*open)(const SourceChoice& choice, HostTime now, std::unique_ptr<Source>& out, std::string* err);
};

// The kind a source text names, whether or not the rest of it parses; null for none.
const SourceKind* source_kind_named(const std::string& text);
const SourceKind& source_kind(SourceChoice::Kind id);

// A source text into choice: 0, or -1 for text that is not a source, with a message
// that lists the forms there are.
int source_parse(const std::string& text, SourceChoice& choice, std::string* err = nullptr);
// "sim[:stress|:gb][:SEED], replay:FILE[:SPEED], ... or serial:DEVICE[:BAUD]"
std::string source_forms();
// Opens the chosen source at now: 0, or -1 with a message. A live device that is not
// there yet is no error: it gives no-input cycles until it is.
int source_open(const SourceChoice& choice, HostTime now, std::unique_ptr<Source>& out, std::string* err);

}  // namespace tsr
