// The folder listings the DOS layer keeps, one per host folder. On local file systems
// the kernel reports every change to a listed folder (inotify), so a listing is brought
// up to date by those changes alone and is never read again. Where it cannot (a network
// or FUSE file system, no inotify left), the folder's time stamp decides: a listing is
// read again (and merged) when the stamp moved, or when it was read while the stamp was
// young, since a change inside the same tick would not move it. The layer's own changes
// move the stamp too; they are taken in with the new stamp, and checked by one reading
// once it has settled.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/dos/dir_listing.h"

namespace dos {

struct CachedDir {
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t mtimeNs = 0;   // the folder's time stamp at the last reading or own change
  int64_t readAtNs = 0;  // when that reading began
  int watch = -1;        // inotify watch, -1 when the folder is not watched
  bool stale = false;    // changes may have been missed: read again before use
  bool gone = false;     // the watched folder went: whatever has its path now is new
  // Unwatched: the layer's own changes were taken in while the folder was young; one
  // reading once its time stamp has settled confirms that nobody else changed it.
  bool unconfirmed = false;
  DirListing listing;
};

// An owned file descriptor, closed with its owner.
class OwnedFd {
 public:
  OwnedFd() = default;
  ~OwnedFd() { reset(); }
  OwnedFd(OwnedFd&& o) noexcept : fd_(o.release()) {}
  OwnedFd& operator=(OwnedFd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = o.release();
    }
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1);
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

struct DirCache {
  std::unordered_map<std::string, CachedDir> dirs;                 // by host folder path
  std::unordered_map<int, std::vector<std::string>> watchedPaths;  // a folder may have several paths
  OwnedFd events;                                                  // inotify instance
  bool eventsTried = false;
  uint64_t readings = 0;  // whole-folder readings so far
};

// The listing of a host folder, brought up to date. exact: the caller needs the folder as
// it is now (a search, or to be sure a name is missing), not as it was a moment ago.
// *current (may be null) tells whether the listing is known to match the folder now.
// nullptr when the folder cannot be read (errno set).
const DirListing* list_host_dir(const std::string& hostDir, bool exact, bool* current = nullptr);

// The layer itself created, removed or renamed hostDir/name: the listing, if kept, takes
// the change at once.
void note_host_entry(const std::string& hostDir, const std::string& name);

}  // namespace dos
