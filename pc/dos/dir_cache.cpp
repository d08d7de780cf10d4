#include "pc/dos/dir_cache.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "pc/dos/detached_close.h"
#include "pc/dos/dos_state.h"
#include "pc/dos/resolve.h"

namespace dos {
namespace {

// An unwatched folder changed within this many seconds may change again inside the same
// time-stamp tick, so its listing is read again.
constexpr int64_t SETTLE_NS = 2'000'000'000;
constexpr size_t MAX_CACHED_DIRS = 256;
constexpr uint32_t WATCH_MASK =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems that other machines change too: no local event reports their changes.
constexpr unsigned long SHARED_FS_TYPES[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x65735546,  // FUSE (sshfs and the like)
    0x73757245,  // Coda
    0x5346414F,  // AFS
    0x01021997,  // 9P
    0x00C36400,  // Ceph
    0x564C,      // NCP
    0x7461636F,  // OCFS2
    0x01161970,  // GFS2
    0x0BD00BD0,  // Lustre
};

int64_t now_ns() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t mtime_ns(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec; }

bool events_report_all_changes(const std::string& hostDir) {
  struct statfs fs;
  if (statfs(hostDir.c_str(), &fs) != 0) return false;
  for (unsigned long t : SHARED_FS_TYPES)
    if ((unsigned long)(fs.f_type) == t) return false;
  return true;
}

// A link counts as what it points to.
bool names_folder(const std::string& path, const struct stat& own) {
  if (!S_ISLNK(own.st_mode)) return S_ISDIR(own.st_mode);
  struct stat target;
  return stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

bool read_names(DirCache& c, const std::string& hostDir, std::vector<HostName>* names) {
  DIR* d = opendir(hostDir.c_str());
  if (!d) return false;
  ++c.readings;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    bool isDir = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      std::string path = host_join(hostDir, n);
      struct stat es;
      isDir = lstat(path.c_str(), &es) == 0 && names_folder(path, es);
    }
    names->push_back({std::move(n), isDir});
  }
  closedir(d);
  return true;
}

// At the program's end an instance that has had watches is closed by a child, since its
// last close waits for the kernel (a grace period, 6-21 ms under load).
void end_events_at_exit() {
  if (!g_dosState) return;
  DirCache& c = g_dosState->dirs;
  if (c.watchesMade && c.events.get() >= 0) close_detached(c.events.release());
}

int events_fd(DirCache& c) {
  if (!c.eventsTried) {
    c.eventsTried = true;
    c.events.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    static bool endRegistered = false;
    if (c.events.get() >= 0 && !endRegistered) endRegistered = std::atexit(end_events_at_exit) == 0;
  }
  return c.events.get();
}

int add_watch(DirCache& c, const std::string& hostDir) {
  int wd = inotify_add_watch(c.events.get(), hostDir.c_str(), WATCH_MASK);
  if (wd < 0) return -1;
  c.watchedPaths[wd].push_back(hostDir);
  c.watchesMade = true;
  return wd;
}

using DirMap = std::unordered_map<std::string, CachedDir>;

void forget(DirCache& c, DirMap::iterator it) {
  if (int wd = it->second.watch; wd >= 0) {
    auto w = c.watchedPaths.find(wd);
    if (w != c.watchedPaths.end()) {
      std::erase(w->second, it->first);
      if (w->second.empty()) {
        c.watchedPaths.erase(w);
        inotify_rm_watch(c.events.get(), wd);
      }
    }
  }
  c.dirs.erase(it);
}

void forget_all(DirCache& c) {
  // Watch by watch: closing the instance would wait for the kernel.
  for (const auto& w : c.watchedPaths) inotify_rm_watch(c.events.get(), w.first);
  c.dirs.clear();
  c.watchedPaths.clear();
}

// The entry for name made to match the host now. An event's own kind is not trusted:
// later changes (the layer's own among them) may have overtaken it.
void reconcile(CachedDir& d, const std::string& hostDir, const std::string& name) {
  std::string path = host_join(hostDir, name);
  struct stat st;
  if (lstat(path.c_str(), &st) == 0)
    d.listing.put(name, names_folder(path, st));
  else if (errno == ENOENT || errno == ENOTDIR)
    d.listing.erase(name);
  else
    d.stale = true;
}

void apply_event(DirCache& c, const inotify_event& ev) {
  if (ev.mask & IN_Q_OVERFLOW) {
    for (auto& kv : c.dirs) kv.second.stale = true;
    return;
  }
  auto w = c.watchedPaths.find(ev.wd);
  if (w == c.watchedPaths.end()) return;
  std::vector<std::string> paths = w->second;
  if (ev.mask & IN_IGNORED) c.watchedPaths.erase(w);  // the watch is gone (folder removed)
  for (const std::string& p : paths) {
    auto it = c.dirs.find(p);
    if (it == c.dirs.end()) continue;
    CachedDir& d = it->second;
    if (ev.mask & IN_IGNORED) {
      d.watch = -1;
      d.gone = true;
    }
    if (ev.mask & (IN_DELETE_SELF | IN_MOVE_SELF))
      d.stale = true;
    else if (ev.len > 0)
      reconcile(d, p, ev.name);
  }
}

// Whether an unwatched listing may stand for the folder with this time stamp. A lookup
// trusts a reading made after the stamp had settled, and a young stamp that the layer's
// own change left; the first call after such a stamp settled reads the folder once to
// confirm.
bool unwatched_trusted(const CachedDir& d, int64_t mtimeNs, int64_t now) {
  if (d.mtimeNs != mtimeNs) return false;
  if (d.unconfirmed) return now - mtimeNs <= SETTLE_NS;
  return d.readAtNs - mtimeNs > SETTLE_NS;
}

// Whether the host confirms the entry found for comp in a listing whose folder changed
// since, so that a reading would give the same answer: comp is the entry's own host name
// (found before any DOS name) and its DOS name its own 8.3 name (no newcomer takes that,
// and it depends on no neighbour).
bool host_confirms(const std::string& hostDir, const DirEntry& e, std::string_view comp) {
  if (comp != e.hostName || e.dosName != e.longUpper) return false;
  std::string path = host_join(hostDir, e.hostName);
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && names_folder(path, st) == e.isDir;
}

void drain_events(DirCache& c) {
  int fd = c.events.get();
  if (fd < 0) return;
  alignas(inotify_event) char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // EAGAIN: nothing more
    for (ssize_t off = 0; off + ssize_t(sizeof(inotify_event)) <= n;) {
      const inotify_event* ev = reinterpret_cast<const inotify_event*>(buf + off);
      off += ssize_t(sizeof(inotify_event) + ev->len);
      apply_event(c, *ev);
    }
  }
}

// The kept entry of hostDir, made (unread) when there is none, and the folder's status;
// c.dirs.end() when the folder cannot be looked at (errno set). *now is taken before the
// status: a later change moves the stamp past it.
DirMap::iterator take_dir(DirCache& c, const std::string& hostDir, struct stat* st, int64_t* now) {
  int saved = errno;
  drain_events(c);
  errno = saved;
  *now = now_ns();
  if (stat(hostDir.c_str(), st) != 0) return c.dirs.end();
  if (!S_ISDIR(st->st_mode)) {
    errno = ENOTDIR;
    return c.dirs.end();
  }
  auto it = c.dirs.find(hostDir);
  // Another folder now has this path (a new one may even have the old one's inode number).
  if (it != c.dirs.end() && (it->second.gone || it->second.ino != st->st_ino || it->second.dev != st->st_dev)) {
    forget(c, it);
    it = c.dirs.end();
  }
  if (it == c.dirs.end()) {
    if (c.dirs.size() >= MAX_CACHED_DIRS) forget_all(c);
    it = c.dirs.try_emplace(hostDir).first;
    CachedDir& d = it->second;
    d.dev = st->st_dev;
    d.ino = st->st_ino;
    d.stale = true;
    d.local = events_report_all_changes(hostDir) && events_fd(c) >= 0;
  }
  return it;
}

// Reads the folder into its listing; false (the entry forgotten, errno set) on failure.
bool read_dir(DirCache& c, DirMap::iterator it, int64_t mtimeNs, int64_t now) {
  std::vector<HostName> names;
  if (!read_names(c, it->first, &names)) {
    int err = errno;
    forget(c, it);
    errno = err;
    return false;
  }
  CachedDir& d = it->second;
  d.listing.merge(std::move(names));
  d.mtimeNs = mtimeNs;
  d.readAtNs = now;
  d.stale = false;
  d.unconfirmed = false;
  d.behind = false;
  return true;
}

}  // namespace

void OwnedFd::reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

const DirListing* list_host_dir(const std::string& hostDir) {
  DirCache& c = dos_state().dirs;
  struct stat st;
  int64_t now = 0;
  auto it = take_dir(c, hostDir, &st, &now);
  if (it == c.dirs.end()) return nullptr;
  CachedDir& d = it->second;
  // A folder listed once is listed again (the file picker, a refreshed search): from now
  // on the kernel reports its changes. Those before the watch come with the reading.
  if (d.watch < 0 && d.local && (d.watch = add_watch(c, hostDir)) >= 0) d.stale = true;
  // A search needs the folder as it is now: unwatched, that is a reading.
  if ((d.stale || d.watch < 0) && !read_dir(c, it, mtime_ns(st), now)) return nullptr;
  return &d.listing;
}

const DirEntry* lookup_host_entry(const std::string& hostDir, std::string_view comp, bool hostComp,
                                  const DirListing** listing) {
  *listing = nullptr;
  DirCache& c = dos_state().dirs;
  struct stat st;
  int64_t now = 0;
  auto it = take_dir(c, hostDir, &st, &now);
  if (it == c.dirs.end()) return nullptr;
  CachedDir& d = it->second;
  const int64_t mt = mtime_ns(st);
  if (!d.stale) {
    const DirEntry* e = d.listing.find(comp, hostComp);
    bool holds = d.watch >= 0;
    if (!holds && unwatched_trusted(d, mt, now)) {
      // A miss on a network drive is checked by a reading: its stamp may lag behind.
      holds = e || d.local || d.unconfirmed;
    } else if (!holds && d.local && e && host_confirms(hostDir, *e, comp)) {
      holds = true;
      d.behind = true;
    }
    if (holds) {
      *listing = &d.listing;
      return e;
    }
  }
  if (!read_dir(c, it, mt, now)) return nullptr;
  *listing = &d.listing;
  return d.listing.find(comp, hostComp);
}

void note_host_entry(const std::string& hostDir, const std::string& name) {
  DirCache& c = dos_state().dirs;
  auto it = c.dirs.find(hostDir);
  if (it == c.dirs.end()) return;
  CachedDir& d = it->second;
  reconcile(d, hostDir, name);
  struct stat st;
  if (d.watch >= 0 || d.behind || stat(hostDir.c_str(), &st) != 0 || st.st_ino != d.ino || st.st_dev != d.dev) return;
  d.mtimeNs = mtime_ns(st);
  d.unconfirmed = true;
}

}  // namespace dos
