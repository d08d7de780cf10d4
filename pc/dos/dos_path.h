// DOS path text: parsing, '.'/'..' folding and formatting. Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct DosPathParts {
  int drive = -1;                  // 0 = A; -1 when the path names none
  bool rooted = false;             // starts at the root of its drive
  bool host = false;               // a host path ("/tmp/x"): parts are host names, found by host folder prefix
  std::vector<std::string> parts;  // components as given, '.' and '..' folded in
  bool upFromRoot = false;         // a '..' tried to leave the root (stays at the root)
};

// Splits a DOS path ("C:\A\B", "A:FILE", "..\D\X.FRQ", "D/X") or a host path ("/tmp/x").
// Both '\' and '/' separate; a trailing dot of a name is dropped ("FILE." is FILE).
// Returns false for an empty path.
bool parse_dos_path(std::string_view path, DosPathParts* out);

// Folds rel onto base: '.' stays, '..' goes up but never above the root.
void fold_components(std::vector<std::string>* base, const std::vector<std::string>& rel, bool* upFromRoot = nullptr);

// Code page 866 capitals (ASCII and Cyrillic letters), as DOS's country table gives them.
char cp866_upper(char c);
std::string cp866_upper(std::string_view s);

// "C:\A\B" from drive 2 and {"A","B"}; the root is "C:\".
std::string format_dos_path(int drive, const std::vector<std::string>& parts);

// The device a path names, whatever its folder or extension ("prn", "C:\X\PRN.TXT", "LPT1:").
enum class DeviceName { None, Prn, Lpt1, Nul, Con };
DeviceName device_of_name(std::string_view lastComponent);

}  // namespace dos
