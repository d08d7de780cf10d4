// TIRVA_.INI written by tirvatsr for a new installation or a bench: the settings
// record's defaults with the words an operator names changed.
#pragma once

#include <string>

#include "common/resident_protocol.h"

namespace tsr {

// "NAME=VALUE": the word of Settings by its field name (deviationUs … netPollTicks),
// VALUE decimal in the word's range (calibrationUs -32768..32767, the others 0..65535).
// 0, or -1 with a message and s unchanged.
int settings_assign(Settings& s, const std::string& assignment, std::string* err);

// The record's 36 bytes into path, written beside it and renamed over it, so a reader
// never meets half a file. 0, or -1 with a message.
int settings_write(const std::string& path, const Settings& s, std::string* err);

// The names settings_assign knows, in the order of the file, comma-separated.
std::string settings_word_names();

}  // namespace tsr
