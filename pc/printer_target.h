// What a printer setting (prn, lpt1) names: CUPS lp, a file, a device or a program.
//
//   lp                   CUPS lp, default destination
//   lp:QUEUE             CUPS lp, that destination (lpstat -p lists them)
//   file:PATH            appended to a file, bytes exactly as sent
//   device:PATH          written to a device, bytes exactly as sent
//   command:PROG ARGS    a program run without a shell, the bytes on its standard input
//
// The words are case-insensitive; paths and command words are taken as written. A command
// is split into words at blanks; '...' and "..." quote a part that holds blanks (or the
// other quote), no other character is special.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct PrinterTarget {
  enum class Kind { Lp, File, Device, Command };
  Kind kind = Kind::Lp;
  std::string path;               // File, Device; the queue of Lp (empty: default destination)
  std::vector<std::string> argv;  // Command: program and arguments
};

// False for a setting that names nothing usable (an unknown form, an empty path or command,
// a quote left open).
bool parse_printer_target(std::string_view setting, PrinterTarget* out);

// Splits a command into words: blanks separate, quotes group. False when a quote is left open.
bool split_command_words(std::string_view text, std::vector<std::string>* words);

}  // namespace pc
