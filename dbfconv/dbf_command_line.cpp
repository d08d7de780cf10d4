#include <string>

#include "common/program_info.h"
#include "dbfconv/dbf_console.h"
#include "dbfconv/dbf_convert.h"

// A wrong command line, as the other programs end on one.
constexpr int TIRVAEXP_EXIT_USAGE = 2;

int tirvaexp_run(int argc, const char* const* argv) {
  // No day file is named so; a pattern that is one of these words is taken for it.
  switch (program_info_arg(argc, argv)) {
    case INFO_HELP: dbf_usage(); return 0;
    case INFO_VERSION: program_print_version("TIRVAEXP"); return 0;
    case INFO_NONE: break;
  }
  if (argc != 2 && argc != 3) {
    dbf_usage();
    return TIRVAEXP_EXIT_USAGE;
  }
  std::string input, output;
  // A name that code page 866 cannot spell matches no day file; its '?' stand-ins
  // must not become wildcards.
  if (!dbf_arg_to_path(argv[1], &input)) return 0;
  if (argc == 2) return dbf_convert_day_files(input, nullptr);
  bool outputSpellable = dbf_arg_to_path(argv[2], &output);
  return dbf_convert_day_files(input, &output, outputSpellable);
}
