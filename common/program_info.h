// --help and --version: the words each program answers when they stand alone on its
// command line, before anything else is looked at.
#pragma once

enum ProgramInfo { INFO_NONE, INFO_HELP, INFO_VERSION };

ProgramInfo program_info_arg(int argc, const char* const* argv);
// The release, e.g. "1.1.0".
const char* program_version();
// "NAME (Tirva) RELEASE\n".
void program_print_version(const char* name);
