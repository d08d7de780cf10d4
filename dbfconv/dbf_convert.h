// TIRVAEXP's work: every day file matching the input becomes a dBase table.
#pragma once

#include <string>

// Paths are in the DOS layer's terms: code page 866 for DOS paths, host bytes for
// host paths ("/..."). outputDir may be null (tables go beside the day files);
// outputSpellable false means its text had characters code page 866 lacks, so no
// table can be created there. Returns the exit status: 0, or 1 after a failure message.
int dbf_convert_day_files(const std::string& input, const std::string* outputDir, bool outputSpellable = true);

// The whole program: argument count, argument text, conversion. Returns the exit status.
int tirvaexp_run(int argc, const char* const* argv);
