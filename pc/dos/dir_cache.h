// The folder listings the DOS layer keeps, one per host folder. On local file systems
// the kernel reports every change to a folder that a program lists (inotify), so such a
// listing is brought up to date by those changes alone and is never read again. A folder
// only walked through for a lookup is not watched (each watch makes the kernel wait when
// the program ends): there, and where no event reports every change (a network or FUSE
// file system, no inotify left), the folder's time stamp decides: a listing is read again
// (and merged) when the stamp moved, or when it was read while the stamp was young, since
// a change inside the same tick would not move it. On a local file system a lookup needs
// less: the one name, confirmed by the host, when nothing that came meanwhile could change
// the answer. The layer's own changes move the stamp too; they are taken in with the new
// stamp, and checked by one reading once it has settled.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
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
  // Its time stamp moves with every change: a local file system, with the kernel's events
  // at hand (without them the folder is taken as one on a network drive).
  bool local = false;
  bool stale = false;  // changes may have been missed: read again before use
  bool gone = false;   // the watched folder went: whatever has its path now is new
  // Unwatched: the layer's own changes were taken in while the folder was young; one
  // reading once its time stamp has settled confirms that nobody else changed it.
  bool unconfirmed = false;
  // Lookups were answered by the host for single names while the stamp had moved: the
  // listing may lack others' changes, so the layer's own do not make it current.
  bool behind = false;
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
  bool watchesMade = false;  // the instance has had watches: its last close makes the kernel wait
  uint64_t readings = 0;     // whole-folder readings so far
};

// The whole listing of a host folder as it is now, for a search; the folder is watched
// from now on. nullptr when the folder cannot be read (errno set).
const DirListing* list_host_dir(const std::string& hostDir);

// The entry a path component names in a host folder (DirListing::find), as the folder is
// now, or nullptr. *listing: the folder's listing, for the entry's names; nullptr when the
// folder cannot be read (errno set). The folder is not watched for it.
const DirEntry* lookup_host_entry(const std::string& hostDir, std::string_view comp, bool hostComp,
                                  const DirListing** listing);

// The layer itself created, removed or renamed hostDir/name: the listing, if kept, takes
// the change at once.
void note_host_entry(const std::string& hostDir, const std::string& name);

}  // namespace dos
