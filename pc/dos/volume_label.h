// Volume labels: made up from the drive's host folder name (the host's name for "/").
#pragma once

#include <string>

namespace dos {

// Up to 11 characters in capitals, "" when nothing fits.
std::string volume_label(int drive);
// The label as find-first gives it: 8 characters, a dot, the rest ("DATADISK.1").
std::string volume_label_83(int drive);

}  // namespace dos
