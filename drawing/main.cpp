// tirvadrw: the drawing export of the log viewer's F4. Draws the selected span and band
// of one day file as D\yyyymmdd_hhmm-hhmm.svg and .pdf beside it.
#include <cstring>

#include "common/program_info.h"
#include "drawing/command_line.h"
#include "drawing/run.h"
#include "pc/dos.h"

int main(int argc, char** argv) {
  switch (program_info_arg(argc, argv)) {
    case INFO_HELP: dos::dos_write(1, DRAW_USAGE_TEXT, uint32_t(std::strlen(DRAW_USAGE_TEXT))); return 0;
    case INFO_VERSION: program_print_version("tirvadrw"); return 0;
    case INFO_NONE: break;
  }
  dos::dos_exit(tirvadrw_run(argc, argv));
}
