// DOS path -> host path, over the drive table and the folder listings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_path.h"
#include "pc/dos/short_names.h"

namespace dos {

struct WalkResult {
  int drive = -1;
  std::vector<std::string> dosParts;  // DOS names of the found components, capitals of the rest
  std::string hostPath;               // host path: found components plus the rest as given
  std::string hostParent;             // host folder holding the last component
  std::string lastGiven;              // last component as given (host bytes)
  size_t found = 0;                   // leading components that exist
  bool isDir = false;                 // the whole path exists and is a folder
  DeviceName device = DeviceName::None;
};

enum : int {
  WALK_STRICT = 0,
  WALK_LENIENT = 1,     // for showing a path: missing parts kept, nothing fails but the drive
  WALK_LONG_NAMES = 2,  // dosParts keep whole long names where they are stable (stable_dos_name)
};

// Walks a path. Returns 0, or a DOS error code (3, 15) already recorded, or -1 when a
// critical error was failed. Strict: a missing folder on the way is error 3. Lenient (for
// showing a path): missing parts are kept in capitals and nothing fails but the drive.
int walk_dos_path(std::string_view path, WalkResult* w, int mode = WALK_STRICT);

// Entries of a host folder with their DOS names; fresh forces a new reading.
// nullptr when the folder cannot be read (errno set).
const std::vector<DirEntry>* list_host_dir(const std::string& hostDir, bool fresh);

// The DOS name a path built by the layer itself keeps for an entry: its own 8.3 name, or
// for a long host name the whole name in capitals when that names it alone. A NAME~N alias
// is renumbered when a neighbour with the same stem comes or goes; the whole name is not,
// so the program's own folder and the start-up directory keep pointing where they did.
std::string stable_dos_name(const std::vector<DirEntry>& entries, const DirEntry& e);

// The entry a component names: exact host name, DOS name or the whole name in capitals.
const DirEntry* find_entry(const std::vector<DirEntry>& entries, std::string_view comp, bool hostComp);

std::string host_join(const std::string& dir, const std::string& name);

// The drive whose host folder holds hostAbs most deeply; -1 for none. *rest gets the
// components below that folder.
int drive_of_host_path(const std::string& hostAbs, std::vector<std::string>* rest);

}  // namespace dos
