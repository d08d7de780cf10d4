// The command line of tirvaplt and what is set up before the run: paths and title.
#pragma once

#include "common/title_file.h"
#include "graph/graph_run.h"
#include "graph/graph_state.h"

// Parses "dd/mm/yyyy hh:mm:ss dd/mm/yyyy hh:mm:ss upper lower [--png FILE]" (argv[1..]).
// 0, or -1 when an argument is missing, malformed or out of range.
int parse_arguments(int argc, const char* const* argv, GraphRun* run);

struct ProgramPaths {
  char titlePath[PATH_MAX_DOS + 1];
  char dataDir[PATH_MAX_DOS + 1];
};
// From the program's DOS path: the title file and the data directory; the report path
// and the help file beside the program go into the program state.
void setup_program_paths(const char* programPath, ProgramPaths* paths);

// The one-line usage for standard error.
extern const char* const USAGE_TEXT;
