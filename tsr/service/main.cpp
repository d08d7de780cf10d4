// tirvatsr: the recorder that the programs reach through INT 2Fh AH = D8h.
#include <cstdio>
#include <string>

#include "common/program_info.h"
#include "tsr/service/log.h"
#include "tsr/service/options.h"
#include "tsr/service/run.h"
#include "tsr/record/settings_file.h"

// The exit status is 2 for options that do not parse, 0 after help or version, and 1 when the
// settings file cannot be written; the other modes return what their run function gives.
int main(int argc, char** argv) {
  tsr::Options o;
  std::string err;
  if (tsr::options_parse(argc, argv, o, &err) != 0) {
    tsr::log_error(err);
    std::fprintf(stderr, "%stirvatsr --help tells what each option does.\n", tsr::options_synopsis());
    return 2;
  }
  switch (o.mode) {
    case tsr::Options::HELP: std::fputs(tsr::options_usage().c_str(), stdout); return 0;
    case tsr::Options::VERSION: program_print_version("tirvatsr"); return 0;
    case tsr::Options::WRITE_UNIT: return tsr::run_write_unit(o);
    case tsr::Options::STOP: return tsr::run_stop(o);
    case tsr::Options::MAKE_HISTORY: return tsr::run_make_history(o);
    case tsr::Options::CALL: return tsr::run_call(o);
    case tsr::Options::WRITE_INI:
      if (tsr::settings_write(o.iniFile, o.ini, &err) == 0) return 0;
      tsr::log_error(err);
      return 1;
    // RUN leaves the switch instead of returning, so it is the mode that goes on to run_recorder
    // below.
    case tsr::Options::RUN: break;
  }
  return tsr::run_recorder(o);
}
