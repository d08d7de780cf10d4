// tirvaplt: the graph program. Started by the service program with a date-and-time
// range and two limit frequencies; --png FILE draws the first view into a file instead.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/program_info.h"
#include "graph/command_line.h"
#include "graph/graph_run.h"
#include "graph/graph_state.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "pc/font8x8.h"

namespace {

constexpr int EXIT_BAD_RANGE = 255;
constexpr int EXIT_NO_GRAPHICS = 254;
constexpr int EXIT_PNG_FAILED = 1;

void say(const char* cp866Text, int fd = 2) { dos::dos_write(fd, cp866Text, uint32_t(std::strlen(cp866Text))); }

}  // namespace

int main(int argc, char** argv) {
  switch (program_info_arg(argc, argv)) {
    case INFO_HELP: say(USAGE_TEXT, 1); return 0;
    case INFO_VERSION: program_print_version("tirvaplt"); return 0;
    case INFO_NONE: break;
  }
  ProgramPaths paths;
  std::string program = dos::dos_program_path();
  setup_program_paths(program.c_str(), &paths);
  char title[TITLE_MAX + 1];
  read_title(paths.titlePath, title);

  GraphRun run;
  if (parse_arguments(argc, argv, &run) != 0) {
    say(USAGE_TEXT);
    return EXIT_BAD_RANGE;
  }
  run.title = title;
  run.dataDir = paths.dataDir;
  switch (run_graph(run)) {
    case RUN_OK: return 0;
    case RUN_BAD_RANGE: return EXIT_BAD_RANGE;
    case RUN_PNG_FAILED: say("Не удалось записать файл PNG\n"_cp); return EXIT_PNG_FAILED;
    default:
      if (!pc::font8x8()) {  // a broken installation deserves a word; no display does not
        std::fprintf(stderr, "tirvaplt: %s\n", pc::font8x8_error().c_str());
      }
      return EXIT_NO_GRAPHICS;
  }
}
