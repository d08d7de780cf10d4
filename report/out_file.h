// A file written whole or not at all: through the DOS layer under no name until it is
// published, so a reader never meets a cut file and a failure leaves the old one.
#pragma once

#include <string>
#include <string_view>

struct OutFile {
  int handle = -1;
  bool failed = false;
  std::string buf;
};

// 0, or -1 when the file cannot be made there.
int out_open(OutFile* f, const std::string& dosPath);
void out_put(OutFile* f, std::string_view s);
// Writes what is left and gives the file its name; 0, or -1 (the file is dropped).
int out_publish(OutFile* f);
// Drops the file unpublished.
void out_discard(OutFile* f);
