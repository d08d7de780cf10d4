// Platform settings: how this PC is put together (drives, printers, adapter, font).
//
// Read from tirva.cfg beside the programs (or the file named by TIRVA_CONFIG),
// lines of "key = value", '#' starts a comment. Every key can be overridden by an
// environment variable: TIRVA_ + the key in capitals with '.' as '_'
// (drive.A.removable -> TIRVA_DRIVE_A_REMOVABLE).
//
//   drive.C = /                  host folder of a drive (C: defaults to the host root)
//   drive.A = /media/floppy      further drives; .removable = 1, .remote = 1 mark them
//   prn = lp                     DOS device PRN: lp (CUPS, text as UTF-8), file:PATH,
//                                device:PATH (bytes as sent), command:PROGRAM (bytes on its stdin)
//   lpt1 = file:/tmp/lpt1.prn    first parallel port for the BIOS printer service, same forms
//   video = vga | mono           adapter the BIOS reports
//   font = /usr/share/consolefonts/Cyr_a8x8.psf.gz
#pragma once

#include <string>
#include <vector>

namespace pc {

struct DriveConfig {
  char letter = 'C';     // 'A'..'Z'
  std::string hostDir;   // absolute host folder, no trailing '/' except for "/"
  bool removable = false;
  bool remote = false;
};

struct PlatformConfig {
  std::vector<DriveConfig> drives;  // sorted by letter; always holds C
  std::string prn = "lp";
  std::string lpt1 = "lp";
  bool monochrome = false;
  std::string fontPath = "/usr/share/consolefonts/Cyr_a8x8.psf.gz";
  std::string configFile;           // the file that was read, or empty
};

// Loads the settings once (file beside the running program, then the environment).
const PlatformConfig& platform_config();
// Replaces the settings (tests), or reloads them from the file and the environment.
void platform_config_set(const PlatformConfig& cfg);
void platform_config_reload();
// Parses the settings text and applies the environment; pure apart from getenv.
PlatformConfig platform_config_parse(const std::string& text, bool applyEnvironment);

// Host folder of the running program, with a trailing '/'.
std::string host_program_dir();

}  // namespace pc
