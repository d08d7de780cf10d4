// tirvarep: grid-quality reports of the day files in D beside the program.
#include <cstring>

#include "common/program_info.h"
#include "pc/dos.h"
#include "report/command_line.h"
#include "report/run.h"

int main(int argc, char** argv) {
  switch (program_info_arg(argc, argv)) {
    case INFO_HELP: dos::dos_write(1, REPORT_USAGE_TEXT, uint32_t(std::strlen(REPORT_USAGE_TEXT))); return 0;
    case INFO_VERSION: program_print_version("tirvarep"); return 0;
    case INFO_NONE: break;
  }
  dos::dos_exit(tirvarep_run(argc, argv));
}
