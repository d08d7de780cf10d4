/*
 * Turns the command line into an Options value, or into one message that says what is wrong. A
 * single table, OPTIONS, drives it: getopt_long's own table is built from its rows, and the code
 * getopt_long returns leads back to the row, whose parser stores the value. options_parse first
 * takes the words one by one, then parses the source and fills in what depends on several options,
 * and last lets combination_ok refuse choices that do not go together. The help texts at the end
 * are written by hand beside the table.
 */
#include "tsr/service/options.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "tsr/record/settings_file.h"
#include "tsr/service/history.h"

namespace tsr {
namespace {

// Sets the message and returns false, so a check can fail in one return statement. err must point
// to a string.
bool refuse(std::string* err, const std::string& why) {
  *err = why;
  return false;
}

// Takes the text only if all of it is a number from lo to hi: "12x" leaves end at the x and is
// refused, as is an empty text. errno is cleared first because strtol sets it on overflow but
// never resets it. out changes only on success, so callers may leave it unset before the call.
bool parse_number(const char* t, long lo, long hi, int base, long& out) {
  if (!*t) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(t, &end, base);
  if (errno || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

// The same rules as parse_number, for a real number. The range test is written as a negated
// "inside" because every comparison with NaN is false: "nan" fails it, while v < lo || v > hi
// would let it through.
bool parse_real(const char* t, double lo, double hi, double& out) {
  if (!*t) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(t, &end);
  if (errno || *end || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

// One parser per value; each takes the option's value into o, or says what is wrong.

bool take_dir(Options& o, const char* v, std::string*) {
  o.dir = v;
  return true;
}

bool take_source(Options& o, const char* v, std::string*) {
  o.source = v;
  return true;
}

bool take_nominal(Options& o, const char* v, std::string* err) {
  // Compared as text, so "50.0" or " 50" is refused and atof only ever sees one of two known
  // words.
  if (std::strcmp(v, "50") != 0 && std::strcmp(v, "60") != 0) return refuse(err, "--nominal takes 50 or 60 (Hz)");
  o.nominalHz = std::atof(v);
  return true;
}

bool take_rate_ppm(Options& o, const char* v, std::string* err) {
  if (!parse_real(v, -MAX_RATE_PPM, MAX_RATE_PPM, o.ratePpm))
    return refuse(err, "--rate-ppm takes -10000 to 10000 (ppm, + when the clock ran fast)");
  // Keeps an explicit 0 apart from the default 0, so combination_ok can also refuse --rate-ppm 0
  // with a source that does not take it.
  o.ratePpmGiven = true;
  return true;
}

bool take_reading(Options& o, const char* v, std::string* err) {
  for (size_t i = 0; i < std::size(METER_READING_NAMES); ++i)
    if (std::strcmp(v, METER_READING_NAMES[i]) == 0) {
      // The position in METER_READING_NAMES becomes the enum value, so the names must stand in the
      // order of MeterReading.
      o.reading = MeterReading(i);
      o.readingGiven = true;
      return true;
    }
  return refuse(err, "--reading takes clean or fast");
}

bool take_pidfile(Options& o, const char* v, std::string*) {
  o.pidfile = v;
  return true;
}

// Uses the server's own address parser, so what passes here is in the form metrics_start takes. A
// value in o.metrics is also the sign that --metrics was given.
bool take_metrics(Options& o, const char* v, std::string* err) {
  MetricsAddress addr;
  if (metrics_parse_address(v, addr) != 0)
    return refuse(err, "--metrics takes PORT, IPV4:PORT or [IPV6]:PORT, e.g. 9101 or 0.0.0.0:9101");
  o.metrics = addr;
  return true;
}

bool take_grid_time_from(Options& o, const char* v, std::string* err) {
  CivilDate d;
  if (!civil_parse_dotted(v, &d)) return refuse(err, "--grid-time-from takes a day DD.MM.YYYY");
  o.gridTimeFrom = d;
  return true;
}

bool take_flush_ms(Options& o, const char* v, std::string* err) {
  long n;
  // n is set only when the parse succeeds, and the range test makes the cast to int exact.
  if (!parse_number(v, MIN_FLUSH_MS, MAX_FLUSH_MS, 10, n))
    return refuse(err, "--flush-ms takes " + std::to_string(MIN_FLUSH_MS) + " to " + std::to_string(MAX_FLUSH_MS));
  o.flushMs = int(n);
  return true;
}

bool take_detach(Options& o, const char*, std::string*) {
  o.detach = true;
  return true;
}

bool take_history_days(Options& o, const char* v, std::string* err) {
  long n;
  if (!parse_number(v, 1, MAX_HISTORY_DAYS, 10, n))
    return refuse(err, "--make-history takes 1 to " + std::to_string(MAX_HISTORY_DAYS) + " days");
  o.historyDays = int(n);
  return true;
}

bool take_replace(Options& o, const char*, std::string*) {
  o.replace = true;
  return true;
}

// "FN" or "FN:BX", both hexadecimal as in the interrupt's register notation.
bool take_call(Options& o, const char* v, std::string* err) {
  // "13:4E20" has its colon at 2: "13" gives function 0x13 and "4E20" gives BX 0x4E20, which is
  // 20000. Without a colon find returns npos, so substr takes the whole text and BX stays 0. "13:"
  // is refused, because parse_number takes no empty text.
  std::string t = v;
  size_t colon = t.find(':');
  long fn, bx = 0;
  if (!parse_number(t.substr(0, colon).c_str(), 0, 0xFF, 16, fn) ||
      (colon != std::string::npos && !parse_number(t.substr(colon + 1).c_str(), 0, 0xFFFF, 16, bx)))
    return refuse(err, "--call takes FN[:BX] in hexadecimal, e.g. 1C or 13:4E20");
  // The limits 0xFF and 0xFFFF above make both casts exact.
  o.callFunction = uint8_t(fn);
  o.callBx = uint16_t(bx);
  return true;
}

bool take_ini_file(Options& o, const char* v, std::string*) {
  o.iniFile = v;
  return true;
}

// Works on o.ini in place, which starts from SETTINGS_DEFAULTS, so several --param words add up in
// one set of settings. settings_assign writes the message itself.
bool take_param(Options& o, const char* v, std::string* err) {
  if (settings_assign(o.ini, v, err) != 0) return false;
  o.iniParamsGiven = true;
  return true;
}

bool take_publish(Options& o, const char* v, std::string* err) {
  // Parsed into a local first, so o.publish stays empty unless the whole address is good.
  fleet::FleetUrl u;
  if (fleet::fleet_url_parse(v, u) != fleet::FLEET_OK)
    return refuse(err, "--publish takes mqtt://HOST[:PORT]/PREFIX or mqtts://HOST[:PORT]/PREFIX");
  o.publish = u;
  return true;
}

bool take_site(Options& o, const char* v, std::string* err) {
  if (!fleet::fleet_site_valid(v)) return refuse(err, "--site takes up to 64 letters, digits, '-', '_' and '.'");
  o.site = v;
  return true;
}

bool take_station(Options& o, const char* v, std::string* err) {
  std::string t = v;
  if (t.size() > fleet::STATUS_VALUE_MAX) return refuse(err, "--station takes up to 200 characters");
  // The bytes must be unsigned here: those of UTF-8 letters are 0x80 and above, and as signed char
  // they would be negative, fall below 0x20 and be refused.
  for (unsigned char c : t)
    if (c < 0x20 || c == 0x7F) return refuse(err, "--station takes no control characters");
  o.station = t;
  return true;
}

// The publisher's files as absolute paths: a detached recorder leaves the folder it was
// started in, and its thread opens them later.
std::string absolute_path(const char* v) {
  // An empty value stays empty, because combination_ok reads an empty path as an option that was
  // not given.
  if (v[0] == '/' || v[0] == 0) return v;
  char cwd[4096];
  // When the current folder cannot be had, the path stays as it was typed.
  if (!getcwd(cwd, sizeof cwd)) return v;
  return std::string(cwd) + "/" + v;
}

bool take_mqtt_ca_file(Options& o, const char* v, std::string*) {
  o.mqttCaFile = absolute_path(v);
  return true;
}

bool take_mqtt_credentials(Options& o, const char* v, std::string*) {
  o.mqttCredentials = absolute_path(v);
  return true;
}

bool take_spool(Options& o, const char* v, std::string*) {
  o.spoolDir = absolute_path(v);
  return true;
}

bool take_spool_days(Options& o, const char* v, std::string* err) {
  long n;
  if (!parse_number(v, 1, MAX_SPOOL_DAYS, 10, n))
    return refuse(err, "--spool-days takes 1 to " + std::to_string(MAX_SPOOL_DAYS));
  o.spoolDays = int(n);
  return true;
}

bool take_sim_delay(Options& o, const char* v, std::string* err) {
  long n;
  if (!parse_number(v, 0, SIM_DELAY_MAX_MS, 10, n))
    return refuse(err, "--sim-delay takes 0 to " + std::to_string(SIM_DELAY_MAX_MS) + " (ms)");
  o.simDelayMs = uint32_t(n);
  // 0 ms is a valid delay, so the flag and not the value tells that the option was given. It also
  // puts the simulated site on the shared grid in options_parse.
  o.simDelayGiven = true;
  return true;
}

bool take_sim_trip_every(Options& o, const char* v, std::string* err) {
  long n;
  if (!parse_number(v, 10, 86400, 10, n)) return refuse(err, "--sim-trip-every takes 10 to 86400 (seconds)");
  o.simTripEverySec = uint32_t(n);
  o.simTripsGiven = true;
  return true;
}

// A site's own noise: from its name, so sites of one grid differ.
uint64_t site_seed(const std::string& site) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : site) h = (h ^ c) * 1099511628211ull;
  return h;
}

// One row for each long option. needs does two jobs: it is the text for a missing value, and its
// being set is what makes getopt_long require one. A row without take only chooses a mode.
struct OptionRule {
  const char* name;
  const char* needs;  // what its value is, for the message when it is missing; nullptr: none
  bool (*take)(Options& o, const char* value, std::string* err);
  // RUN can stand for "none" because it is the mode in force when no option chooses another.
  Options::Mode mode = Options::RUN;  // the mode the option chooses; RUN: none
};

// A row's position gives its getopt code, and help must stay first for -h. A parser in a row
// without needs gets a null value and must not read it, as take_detach and take_replace do not.
// getopt_long also takes unambiguous beginnings, so a new name can end a short form in use: --rep
// means --replace only while no other name begins so.
constexpr OptionRule OPTIONS[] = {
    {"help", nullptr, nullptr, Options::HELP},
    {"version", nullptr, nullptr, Options::VERSION},
    {"dir", "a folder", take_dir},
    {"source", "a source: sim, replay:FILE, audio:FILE, alsa:DEVICE or serial:DEVICE", take_source},
    {"nominal", "50 or 60", take_nominal},
    {"rate-ppm", "the clock error in ppm", take_rate_ppm},
    {"reading", "clean or fast", take_reading},
    {"pidfile", "a file", take_pidfile},
    {"metrics", "[ADDR:]PORT", take_metrics},
    {"grid-time-from", "a day DD.MM.YYYY", take_grid_time_from},
    {"flush-ms", "milliseconds", take_flush_ms},
    {"detach", nullptr, take_detach},
    {"stop", nullptr, nullptr, Options::STOP},
    {"make-history", "a number of days", take_history_days, Options::MAKE_HISTORY},
    {"replace", nullptr, take_replace},
    {"call", "FN[:BX] in hexadecimal", take_call, Options::CALL},
    {"write-ini", "a file", take_ini_file, Options::WRITE_INI},
    {"write-unit", nullptr, nullptr, Options::WRITE_UNIT},
    {"param", "NAME=VALUE", take_param},
    {"publish", "mqtt://HOST[:PORT]/PREFIX", take_publish},
    {"site", "a site name", take_site},
    {"station", "a station name", take_station},
    {"mqtt-ca-file", "a file", take_mqtt_ca_file},
    {"mqtt-credentials", "a file", take_mqtt_credentials},
    {"spool", "a folder", take_spool},
    {"spool-days", "a number of days", take_spool_days},
    {"sim-delay", "milliseconds", take_sim_delay},
    {"sim-trip-every", "seconds", take_sim_trip_every},
};
constexpr size_t OPTION_COUNT = sizeof OPTIONS / sizeof OPTIONS[0];
// getopt_long's code for OPTIONS[i], clear of the short options and its own '?' and ':'.
constexpr int OPTION_CODE = 0x100;
constexpr int HELP_SHORT = 'h';  // -h, the same as OPTIONS[HELP_ENTRY]
constexpr size_t HELP_ENTRY = 0;
// Stops the build when a row is put ahead of help, which would give -h another meaning.
static_assert(OPTIONS[HELP_ENTRY].mode == Options::HELP);
// Options in the order given, stopping at the first word that is none ('+'); a missing
// value returned as ':' and no messages of getopt's own (':').
constexpr const char* SHORT_OPTIONS = "+:h";

// OPTIONS in the form getopt_long reads. The one entry more than there are options stays all zero
// and marks the end. The null flag pointer makes getopt_long return the code itself instead of
// storing it.
struct GetoptTable {
  option entries[OPTION_COUNT + 1]{};
  GetoptTable() {
    for (size_t i = 0; i < OPTION_COUNT; ++i)
      entries[i] = {OPTIONS[i].name, OPTIONS[i].needs ? required_argument : no_argument, nullptr, OPTION_CODE + int(i)};
  }
};

// The choices that only some modes and sources take; the first broken one is the message.
bool combination_ok(const Options& o, int modes, std::string* err) {
  bool spoolDaysGiven = o.spoolDays != SPOOL_DAYS_DEFAULT;
  SourceDelivery delivery = source_kind(o.sourceChoice.kind).delivery;
  // Both this and recording are false for a source that did not parse, so most source rules below
  // stay silent and the mode that runs can report the source in its own words.
  bool simulated = o.sourceKnown && delivery == PACED;
  bool recording = o.sourceKnown && delivery == RECORDING;
  SourceChoice::Kind kind = o.sourceChoice.kind;
  bool sound = kind == SourceChoice::AUDIO || kind == SourceChoice::ALSA;
  struct Rule {
    bool broken;
    const char* message;
  };
  // Every condition is worked out before the first is looked at, so each must be valid on its own:
  // o.publish is tested before o.publish->tls even though an earlier rule deals with --publish.
  // The order decides the message: --stop --call 1C --metrics 9101 breaks two rules and reports
  // the modes.
  const Rule rules[] = {
      {modes > 1, "--stop, --make-history, --call, --write-ini and --write-unit exclude each other"},
      {o.iniParamsGiven && o.mode != Options::WRITE_INI, "--param goes with --write-ini"},
      {o.metrics && o.mode != Options::RUN, "--metrics goes with running the recorder only"},
      {o.gridTimeFrom && !o.metrics, "--grid-time-from goes with --metrics"},
      {o.nominalHz != 50 && simulated, "--nominal goes with measured sources; sim and replay: are 50 Hz mains"},
      {o.ratePpmGiven && o.sourceKnown && !recording, "--rate-ppm goes with --source audio:FILE"},
      {o.readingGiven && o.sourceKnown && !sound,
       "--reading goes with the sound sources, --source audio:FILE and alsa:DEVICE"},
      {o.readingGiven && o.mode != Options::RUN, "--reading goes with running the recorder only"},
      {o.detach && o.mode != Options::RUN, "--detach goes with running the recorder only"},
      {o.replace && o.mode != Options::MAKE_HISTORY && !(o.mode == Options::RUN && recording),
       "--replace goes with --make-history or --source audio:FILE"},
      {o.publish && o.mode != Options::RUN, "--publish goes with running the recorder only"},
      {o.publish && o.site.empty(), "--publish needs --site NAME"},
      {!o.publish && (!o.site.empty() || !o.station.empty() || !o.mqttCaFile.empty() || !o.mqttCredentials.empty() ||
                      !o.spoolDir.empty() || spoolDaysGiven),
       "--site, --station, --mqtt-ca-file, --mqtt-credentials and --spool go with --publish"},
      {o.publish && o.publish->tls && o.mqttCaFile.empty(), "mqtts:// needs --mqtt-ca-file"},
      {(o.simDelayGiven || o.simTripsGiven) &&
           (!o.sourceKnown || o.sourceChoice.kind != SourceChoice::SIM || o.sourceChoice.profile == STRESS),
       "--sim-delay and --sim-trip-every go with --source sim or sim:gb"},
  };
  for (const Rule& r : rules)
    if (r.broken) return refuse(err, r.message);
  return true;
}

}  // namespace

// Returns 0 with o complete, or -1 with *err set and o perhaps partly filled. It uses getopt's
// global state, so two threads must not run it at once.
int options_parse(int argc, const char* const* argv, Options& o, std::string* err) {
  // Built on the first call and kept, as it depends on nothing but OPTIONS.
  static const GetoptTable table;
  o = Options{};
  int modes = 0;
  // getopt keeps its place between calls: 0 starts it afresh, clusters of letters too.
  optind = 0;
  // Keeps getopt from printing, so the caller alone decides where the message goes.
  opterr = 0;
  char* const* args = const_cast<char* const*>(argv);  // '+': getopt permutes nothing
  int at = 1;                                          // the word getopt looks at
  for (;;) {
    // Noted before the call, because getopt_long moves optind past the word it reads. For a lone
    // "--dir" at is 1 and optind becomes 2, yet the message still names --dir. The first time
    // round optind is 0, while the first word is argv[1].
    at = optind > 0 ? optind : 1;
    int code = getopt_long(argc, args, SHORT_OPTIONS, table.entries, nullptr);
    if (code == -1) break;
    // -h becomes the code of the help row, so only one path handles both forms.
    if (code == HELP_SHORT) code = OPTION_CODE + int(HELP_ENTRY);
    // For a missing value optopt holds the option's code. Only rows with needs can get here, so
    // the text added to the message is never null.
    if (code == ':') {
      *err = std::string(argv[at]) + " needs " + OPTIONS[optopt - OPTION_CODE].needs;
      return -1;
    }
    // Below 0x100 only getopt's '?' is left: an unknown name, an ambiguous beginning, or a value
    // given to an option that takes none, such as --detach=1.
    if (code < OPTION_CODE) {
      *err = std::string("unknown argument: ") + argv[at];
      return -1;
    }
    // --dir is row 2, so it comes back as 0x102 and leads to OPTIONS[2].
    const OptionRule& rule = OPTIONS[code - OPTION_CODE];
    // Ends the parse at once: later words are not looked at and no combination is checked, so
    // --help works beside options that do not go together. A mistake ahead of it is still
    // reported.
    if (rule.mode == Options::HELP || rule.mode == Options::VERSION) {
      o.mode = rule.mode;
      return 0;
    }
    if (rule.take && !rule.take(o, optarg, err)) return -1;
    // Modes are counted here and not refused, so that combination_ok gives the message once the
    // whole line has been read.
    if (rule.mode != Options::RUN) o.mode = rule.mode, ++modes;
  }
  // What stopped getopt before the end is no option ("--" among them).
  if (at < argc) {
    *err = std::string("unknown argument: ") + argv[at];
    return -1;
  }
  // Done after the loop, so --source and the options that go with it may come in any order. A bad
  // source is only noted here, since a mode such as --stop can do without one.
  o.sourceKnown = source_parse(o.source, o.sourceChoice, &o.sourceProblem) == 0;
  // These follow source_parse because it fills the same sourceChoice, and they add what the source
  // text does not hold.
  o.sourceChoice.nominalHz = o.nominalHz;
  o.sourceChoice.ratePpm = o.ratePpm;
  o.sourceChoice.reading = o.reading;
  // Simulated sites that publish are sites of one grid: the same seed, the same grid.
  SourceChoice& sc = o.sourceChoice;
  // True for sim with --sim-delay 50 even without --publish, but never for the stress profile or a
  // source that is not simulated.
  sc.oneGrid =
      sc.kind == SourceChoice::SIM && sc.profile != STRESS && (o.publish || o.simDelayGiven || o.simTripsGiven);
  sc.delayMs = o.simDelayMs;
  sc.tripEverySec = o.simTripEverySec;
  // Two sites both started with sim:1 share sc.seed, and so the grid, while their names give them
  // different local seeds. The XOR keeps the source's seed in play: another SEED changes the local
  // one too.
  sc.localSeed = site_seed(o.site) ^ sc.seed;
  // Comes last because the rules look at the parsed source as well as at the options.
  return combination_ok(o, modes, err) ? 0 : -1;
}

namespace {
// Shown alone for a wrong command line and at the head of --help. Nothing ties it to OPTIONS, so a
// new or renamed option has to be entered here by hand.
constexpr char SYNOPSIS[] =
    "usage: tirvatsr [--dir DIR] [--source SOURCE] [--nominal 50|60] [--rate-ppm X]\n"
    "                [--reading clean|fast] [--detach] [--pidfile FILE] [--flush-ms MS]\n"
    "                [--metrics [ADDR:]PORT [--grid-time-from DD.MM.YYYY]]\n"
    "                [--publish mqtt://HOST[:PORT]/PREFIX --site NAME] [--replace]\n"
    "       tirvatsr --stop [--dir DIR] [--pidfile FILE]\n"
    "       tirvatsr --make-history DAYS [--dir DIR] [--source sim[:stress|:gb][:SEED]]\n"
    "                [--replace]\n"
    "       tirvatsr --call FN[:BX] [--dir DIR]\n"
    "       tirvatsr --write-ini FILE [--param NAME=VALUE ...]\n"
    "       tirvatsr --write-unit [--dir DIR]\n";
// The defaults and limits are plain text here: the 2000 of --flush-ms and the 7 of --spool-days
// repeat flushMs and SPOOL_DAYS_DEFAULT in the header, so a change there needs one here.
constexpr char DETAILS[] =
    "\n"
    "The recorder: measures the mains period every 20 ms cycle, records the\n"
    "readings in DIR/D/yyyymmdd.frq and answers the programs' multiplex calls through\n"
    "the socket DIR/.tirvatsr.sock. Its parameters come from DIR/TIRVA_.INI when there;\n"
    "without it the file's defaults apply, which record a reading every cycle.\n"
    "\n"
    "  --dir DIR            installation folder (default: the folder of this program)\n"
    "  --source sim[:SEED]  simulated Continental European mains, the same for the same\n"
    "                       seed (default sim:1)\n"
    "  --source sim:gb[:SEED]\n"
    "                       simulated British mains: wider and faster swings\n"
    "  --source sim:stress[:SEED]\n"
    "                       a grid in trouble: a dip below 49.2 Hz about every half hour\n"
    "  --source replay:FILE[:SPEED]\n"
    "                       replays a day file, SPEED times real time (default 1)\n"
    "  --source audio:FILE[:START]\n"
    "                       measures a line-input recording (WAV, FLAC, ...) as fast as\n"
    "                       possible into the day files of its own moments, then ends;\n"
    "                       START YYYY-MM-DDTHH:MM:SS (default: modified time - length)\n"
    "  --source alsa:DEVICE a sound card's line input, live (alsa:default, alsa:hw:1,0;\n"
    "                       arecord -l lists the cards); its clock is measured and\n"
    "                       corrected against the system clock\n"
    "  --source serial:DEVICE[:BAUD]\n"
    "                       a zero-crossing sensor, a reading per line (default 9600)\n"
    "  --nominal 50|60      the grid's frequency for measured sources (default 50)\n"
    "  --rate-ppm X         the recording's sample clock ran X ppm fast (audio:)\n"
    "  --reading clean|fast what a sound source's readings are (audio:, alsa:): clean\n"
    "                       (the default) rests on 10 cycles and holds down noise and\n"
    "                       tones off the mains; fast rests on 4, a step passes within\n"
    "                       4 cycles, at about 4 times the noise\n"
    "  --detach             runs in the background once the socket is ready\n"
    "  --pidfile FILE       writes the process id there while running\n"
    "  --flush-ms MS        writes the buffered readings out every MS (default 2000)\n"
    "  --metrics [ADDR:]PORT\n"
    "                       serves Prometheus metrics at http://ADDR:PORT/metrics and\n"
    "                       the live page at http://ADDR:PORT/ (ADDR 127.0.0.1 unless\n"
    "                       given; 0.0.0.0 or [::] for every address)\n"
    "  --grid-time-from DD.MM.YYYY\n"
    "                       the metrics' grid time counts from the start of that day,\n"
    "                       over the day files in DIR/D as tirvarep does (a gap adds\n"
    "                       nothing), then on live; without it, from the start\n"
    "                       of the recorder\n"
    "  --stop               stops the recorder serving DIR (or the one in --pidfile)\n"
    "  --make-history DAYS  writes DAYS simulated day files ending yesterday (from the\n"
    "                       --source profile, default sim), then exits; a day that\n"
    "                       has a day file already is refused (status 1)\n"
    "  --replace            --make-history writes over day files already there; audio:\n"
    "                       records in place of the readings its span already has\n"
    "                       (without it such a recording is refused, status 1)\n"
    "  --call FN[:BX]       one multiplex call (hexadecimal), prints AL BX CX\n"
    "  --write-ini FILE     writes a settings file (TIRVA_.INI, 36 bytes) holding the\n"
    "                       defaults of tirvamgr and the --param words, then exits\n"
    "  --param NAME=VALUE   a word of that file by its name, in decimal, e.g.\n"
    "                       deviationUs=4 or calibrationUs=-3 (a wrong NAME lists all)\n"
    "  --publish mqtt://HOST[:PORT]/PREFIX\n"
    "                       also sends the readings to an MQTT broker as PREFIX/SITE/readings,\n"
    "                       with PREFIX/SITE/status; mqtts:// for TLS\n"
    "  --site NAME          this recorder's name in the fleet (with --publish)\n"
    "  --station TEXT       its name for people (default: the site's)\n"
    "  --mqtt-ca-file FILE  the certificate authority of an mqtts:// broker\n"
    "  --mqtt-credentials FILE\n"
    "                       the broker's user name and password, one a line (chmod 600)\n"
    "  --spool DIR          where batches wait for the collector (default DIR/spool)\n"
    "  --spool-days N       how much the spool holds, oldest given up first (default 7)\n"
    "  --sim-delay MS       a simulated site sees the grid MS later, as a site far from\n"
    "                       a trip would (sim, sim:gb; sites that publish share one grid)\n"
    "  --sim-trip-every SEC places a generation trip of 200 mHz every SEC seconds of the day\n"
    "  --write-unit         writes DIR/tirvatsr.service, the systemd unit for DIR (after\n"
    "                       the installation has moved), then exits\n"
    "  --help               this text\n"
    "  --version            the release\n"
    "\n"
    "Exit status: 0 done, 1 another recorder serves DIR / none to stop / call unanswered\n"
    "/ file not written, 2 wrong command line or the recorder could not start.\n";
}  // namespace

// Points to static text, which the caller must not free and may keep as long as the program runs.
const char* options_synopsis() { return SYNOPSIS; }

// Joins the two texts into a new string on each call. DETAILS begins with a line break, which
// leaves the empty line between them.
std::string options_usage() { return std::string(SYNOPSIS) + DETAILS; }

}  // namespace tsr
