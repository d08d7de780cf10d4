/*
 * Recognises a lone --help or --version and prints the release.
 */
#include "common/program_info.h"

#include <cstdio>
#include <cstring>

ProgramInfo program_info_arg(int argc, const char* const* argv) {
  // argc counts the program's name too: "prog --help x" has 3 and gives INFO_NONE.
  if (argc != 2) return INFO_NONE;
  if (std::strcmp(argv[1], "--help") == 0) return INFO_HELP;
  if (std::strcmp(argv[1], "--version") == 0) return INFO_VERSION;
  return INFO_NONE;
}

const char* program_version() { return TIRVA_VERSION; }

void program_print_version(const char* name) { std::printf("%s (Tirva) %s\n", name, TIRVA_VERSION); }
