// Platform settings: how this PC is put together (drives, printers, adapter, font).
//
// Read from tirva.cfg beside the programs (or the file named by TIRVA_CONFIG), lines of
// "key = value". A '#' at the start of a line or after a blank starts a comment (so
// "file:/home/op/graph#1.prn" keeps its '#'). Keys and word values are case-insensitive;
// paths are taken as written. Every key can be overridden by an environment variable:
// TIRVA_ + the key in capitals with '.' as '_' (drive.A.removable -> TIRVA_DRIVE_A_REMOVABLE);
// an empty variable counts as unset.
//
//   drive.C = /                  host folder of a drive (C: defaults to the host root)
//   drive.A = /media/floppy      further drives; .removable = 1, .remote = 1 mark them
//   prn = lp                     DOS device PRN, one of the forms of pc/printer_target.h:
//                                lp, lp:QUEUE, file:PATH, device:PATH, command:PROGRAM ARGS
//   lpt1 = file:/tmp/lpt1.prn    first parallel port for the BIOS printer service, same forms
//   video = vga | mono           adapter the BIOS reports
//   font = /usr/share/consolefonts/Cyr_a8x8.psf.gz
//
// A line that is not a setting, an unknown key and a value that cannot be used are left
// out (the default stays) and named once on stderr with the file and line.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace pc {

struct DriveConfig {
  char letter = 'C';    // 'A'..'Z'
  std::string hostDir;  // absolute host folder, no trailing '/' except for "/"
  bool removable = false;
  bool remote = false;
};

struct PlatformConfig {
  std::vector<DriveConfig> drives;  // sorted by letter; always holds C
  std::string prn = "lp";
  std::string lpt1 = "lp";
  bool monochrome = false;
  std::string fontPath = "/usr/share/consolefonts/Cyr_a8x8.psf.gz";
  std::string configFile;             // the file that was read, or empty
  std::vector<std::string> problems;  // "FILE:LINE: what" or "VARIABLE: what", in order
};

// Environment variables by name (only the TIRVA_ ones matter).
using ConfigEnvironment = std::map<std::string, std::string>;
ConfigEnvironment config_environment();  // this process's

// Loads the settings once (file beside the running program, then the environment) and
// names their problems on stderr.
const PlatformConfig& platform_config();
// Replaces the settings (tests), or reloads them from the file and the environment.
void platform_config_set(const PlatformConfig& cfg);
void platform_config_reload();
// Parses the settings text read from fileName (named in the problems) and applies env.
PlatformConfig platform_config_parse(const std::string& text, const ConfigEnvironment& env,
                                     const std::string& fileName = "tirva.cfg");

// Host folder of the running program, with a trailing '/'.
std::string host_program_dir();

}  // namespace pc
