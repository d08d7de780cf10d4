// The command line of tirvatsr.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/fleet_message.h"
#include "common/resident_protocol.h"
#include "common/time/calendar.h"
#include "tsr/service/metrics_server.h"
#include "tsr/sources/source.h"

namespace tsr {

constexpr int SPOOL_DAYS_DEFAULT = 7;

struct Options {
  enum Mode { RUN, STOP, MAKE_HISTORY, CALL, WRITE_INI, WRITE_UNIT, HELP, VERSION } mode = RUN;
  std::string dir;             // installation folder; empty: the program's own
  std::string source = "sim";  // as given, for messages
  bool sourceKnown = true;     // false: the mode that runs refuses it with its own words
  std::string sourceProblem;   // why the source text is refused
  SourceChoice sourceChoice;   // parsed, with the grid's frequency and clock error
  double nominalHz = 50;       // the grid's frequency, 50 or 60 (measured sources)
  bool ratePpmGiven = false;
  double ratePpm = 0;  // a recording's known sample clock error
  bool readingGiven = false;
  MeterReading reading = METER_CLEAN;  // the meter's, for sound sources
  bool detach = false;
  std::string pidfile;
  std::optional<MetricsAddress> metrics;  // where the metrics page listens; none without --metrics
  std::optional<CivilDate> gridTimeFrom;  // the live grid time counts from this day's files on
  int flushMs = 2000;
  int historyDays = 0;
  // --replace: history over day files already there, a recording over the readings of its span
  bool replace = false;
  uint8_t callFunction = 0;
  uint16_t callBx = 0;
  std::string iniFile;               // --write-ini
  Settings ini = SETTINGS_DEFAULTS;  // with the --param words
  bool iniParamsGiven = false;
  // A fleet: the readings also go to a broker.
  std::optional<fleet::FleetUrl> publish;
  std::string site, station, mqttCaFile, mqttCredentials, spoolDir;
  int spoolDays = SPOOL_DAYS_DEFAULT;
  // The simulation as one site of a grid.
  bool simDelayGiven = false, simTripsGiven = false;
  uint32_t simDelayMs = 0, simTripEverySec = 0;
};

constexpr double MAX_RATE_PPM = 10000;
constexpr int MIN_FLUSH_MS = 20;
constexpr int MAX_FLUSH_MS = 60000;
constexpr int MAX_SPOOL_DAYS = 366;

// 0 and the options, or -1 with a message for a command line that does not parse.
int options_parse(int argc, const char* const* argv, Options& o, std::string* err);
// The command lines the recorder takes, for a wrong one; with what each option does, for --help.
const char* options_synopsis();
std::string options_usage();

}  // namespace tsr
