// DOS path -> host path, over the drive table and the folder listings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_path.h"
#include "pc/dos/dir_cache.h"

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
  WALK_LONG_NAMES = 2,  // dosParts keep whole long names where they are stable (DirListing::stable_name)
};

// Walks a path. Returns 0, or a DOS error code (3, 15) already recorded, or -1 when a
// critical error was failed. Strict: a missing folder on the way is error 3. Lenient (for
// showing a path): missing parts are kept in capitals and nothing fails but the drive.
int walk_dos_path(std::string_view path, WalkResult* w, int mode = WALK_STRICT);

std::string host_join(const std::string& dir, const std::string& name);

// The drive whose host folder holds hostAbs most deeply; -1 for none. *rest gets the
// components below that folder.
int drive_of_host_path(const std::string& hostAbs, std::vector<std::string>* rest);

}  // namespace dos
