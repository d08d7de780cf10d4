#include "tsr/service/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tsr/service/history.h"
#include "tsr/service/metrics_server.h"
#include "tsr/record/settings_file.h"

namespace tsr {
namespace {

bool parse_number(const char* t, long lo, long hi, int base, long& out) {
  if (!*t) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(t, &end, base);
  if (errno || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parse_real(const char* t, double lo, double hi, double& out) {
  if (!*t) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(t, &end);
  if (errno || *end || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

// "FN" or "FN:BX", both hexadecimal as in the interrupt's register notation.
bool parse_call(const std::string& t, Options& o) {
  size_t colon = t.find(':');
  long fn, bx = 0;
  if (!parse_number(t.substr(0, colon).c_str(), 0, 0xFF, 16, fn)) return false;
  if (colon != std::string::npos && !parse_number(t.substr(colon + 1).c_str(), 0, 0xFFFF, 16, bx)) return false;
  o.callFunction = uint8_t(fn);
  o.callBx = uint16_t(bx);
  return true;
}

}  // namespace

int options_parse(int argc, const char* const* argv, Options& o, std::string* err) {
  o = Options{};
  int modes = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto need = [&](const char* what) {
      if (!value) *err = a + " needs " + what;
      return value != nullptr;
    };
    long n;
    if (a == "--help" || a == "-h") {
      o.mode = Options::HELP;
      return 0;
    } else if (a == "--dir") {
      if (!need("a folder")) return -1;
      o.dir = value, ++i;
    } else if (a == "--source") {
      if (!need("a source: sim, replay:FILE, audio:FILE, alsa:DEVICE or serial:DEVICE")) return -1;
      o.source = value, ++i;
    } else if (a == "--nominal") {
      if (!need("50 or 60")) return -1;
      if (std::strcmp(value, "50") != 0 && std::strcmp(value, "60") != 0) {
        *err = "--nominal takes 50 or 60 (Hz)";
        return -1;
      }
      o.nominalHz = std::atof(value), ++i;
    } else if (a == "--rate-ppm") {
      if (!need("the clock error in ppm")) return -1;
      if (!parse_real(value, -MAX_RATE_PPM, MAX_RATE_PPM, o.ratePpm)) {
        *err = "--rate-ppm takes -10000 to 10000 (ppm, + when the clock ran fast)";
        return -1;
      }
      o.ratePpmGiven = true, ++i;
    } else if (a == "--pidfile") {
      if (!need("a file")) return -1;
      o.pidfile = value, ++i;
    } else if (a == "--metrics") {
      MetricsAddress addr;
      if (!need("[ADDR:]PORT")) return -1;
      if (metrics_parse_address(value, addr) != 0) {
        *err = "--metrics takes PORT, IPV4:PORT or [IPV6]:PORT, e.g. 9101 or 0.0.0.0:9101";
        return -1;
      }
      o.metrics = value, ++i;
    } else if (a == "--flush-ms") {
      if (!need("milliseconds")) return -1;
      if (!parse_number(value, MIN_FLUSH_MS, MAX_FLUSH_MS, 10, n)) {
        *err = "--flush-ms takes " + std::to_string(MIN_FLUSH_MS) + " to " + std::to_string(MAX_FLUSH_MS);
        return -1;
      }
      o.flushMs = int(n), ++i;
    } else if (a == "--detach") {
      o.detach = true;
    } else if (a == "--stop") {
      o.mode = Options::STOP, ++modes;
    } else if (a == "--make-history") {
      if (!need("a number of days")) return -1;
      if (!parse_number(value, 1, MAX_HISTORY_DAYS, 10, n)) {
        *err = "--make-history takes 1 to " + std::to_string(MAX_HISTORY_DAYS) + " days";
        return -1;
      }
      o.mode = Options::MAKE_HISTORY, o.historyDays = int(n), ++modes, ++i;
    } else if (a == "--replace") {
      o.historyReplace = true;
    } else if (a == "--call") {
      if (!need("FN[:BX] in hexadecimal")) return -1;
      if (!parse_call(value, o)) {
        *err = "--call takes FN[:BX] in hexadecimal, e.g. 1C or 13:4E20";
        return -1;
      }
      o.mode = Options::CALL, ++modes, ++i;
    } else if (a == "--write-ini") {
      if (!need("a file")) return -1;
      o.iniFile = value, o.mode = Options::WRITE_INI, ++modes, ++i;
    } else if (a == "--param") {
      if (!need("NAME=VALUE")) return -1;
      if (settings_assign(o.ini, value, err) != 0) return -1;
      o.iniParamsGiven = true, ++i;
    } else {
      *err = "unknown argument: " + a;
      return -1;
    }
  }
  if (modes > 1) {
    *err = "--stop, --make-history, --call and --write-ini exclude each other";
    return -1;
  }
  if (o.iniParamsGiven && o.mode != Options::WRITE_INI) {
    *err = "--param goes with --write-ini";
    return -1;
  }
  if (!o.metrics.empty() && o.mode != Options::RUN) {
    *err = "--metrics goes with running the recorder only";
    return -1;
  }
  bool simulated = o.source == "sim" || o.source.rfind("sim:", 0) == 0 || o.source.rfind("replay:", 0) == 0;
  if (o.nominalHz != 50 && simulated) {
    *err = "--nominal goes with measured sources; sim and replay: are 50 Hz mains";
    return -1;
  }
  if (o.ratePpmGiven && o.source.rfind("audio:", 0) != 0) {
    *err = "--rate-ppm goes with --source audio:FILE";
    return -1;
  }
  if (o.detach && o.mode != Options::RUN) {
    *err = "--detach goes with running the recorder only";
    return -1;
  }
  if (o.historyReplace && o.mode != Options::MAKE_HISTORY) {
    *err = "--replace goes with --make-history";
    return -1;
  }
  return 0;
}

const char* options_usage() {
  return "usage: tirvatsr [--dir DIR] [--source SOURCE] [--nominal 50|60] [--rate-ppm X]\n"
         "                [--detach] [--pidfile FILE] [--flush-ms MS] [--metrics [ADDR:]PORT]\n"
         "       tirvatsr --stop [--dir DIR] [--pidfile FILE]\n"
         "       tirvatsr --make-history DAYS [--dir DIR] [--source sim[:stress|:gb][:SEED]]\n"
         "                [--replace]\n"
         "       tirvatsr --call FN[:BX] [--dir DIR]\n"
         "       tirvatsr --write-ini FILE [--param NAME=VALUE ...]\n"
         "\n"
         "The recorder stand-in: measures the mains period every 20 ms cycle, records the\n"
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
         "  --detach             runs in the background once the socket is ready\n"
         "  --pidfile FILE       writes the process id there while running\n"
         "  --flush-ms MS        writes the buffered readings out every MS (default 2000)\n"
         "  --metrics [ADDR:]PORT\n"
         "                       serves Prometheus metrics at http://ADDR:PORT/metrics (ADDR\n"
         "                       127.0.0.1 unless given; 0.0.0.0 or [::] for every address)\n"
         "  --stop               stops the recorder serving DIR (or the one in --pidfile)\n"
         "  --make-history DAYS  writes DAYS simulated day files ending yesterday (from the\n"
         "                       --source profile, default sim), then exits; a day that\n"
         "                       has a day file already is refused (status 1)\n"
         "  --replace            --make-history writes over day files already there\n"
         "  --call FN[:BX]       one multiplex call (hexadecimal), prints AL BX CX\n"
         "  --write-ini FILE     writes a settings file (TIRVA_.INI, 36 bytes) holding the\n"
         "                       defaults of tirvamgr and the --param words, then exits\n"
         "  --param NAME=VALUE   a word of that file by its name, in decimal, e.g.\n"
         "                       deviationUs=4 or calibrationUs=-3 (a wrong NAME lists all)\n"
         "  --help               this text\n"
         "\n"
         "Exit status: 0 done, 1 another recorder serves DIR / none to stop / call unanswered\n"
         "/ file not written, 2 wrong command line or the recorder could not start.\n";
}

}  // namespace tsr
