// File handles (3Ch, 3Dh, 3Eh, 3Fh, 40h, 42h, 41h, 56h).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "pc/busy_point.h"
#include "pc/dos.h"
#include "pc/dos/console.h"
#include "pc/dos/crit_error.h"
#include "pc/dos/dos_state.h"
#include "pc/dos/host_errors.h"
#include "pc/dos/printer_device.h"
#include "pc/dos/resolve.h"
#include "pc/dos/wildcard.h"

namespace dos {
namespace {

constexpr int FIRST_FILE_HANDLE = 5;
constexpr int MAX_HANDLES = 255;
constexpr uint8_t ACCESS_MASK = 0x07, SHARE_MASK = 0x70;
constexpr unsigned HIDDEN_NAME_ATTEMPTS = 100;

// A name of this process's own that DOS listings do not show (a host dot-file).
constexpr std::string_view HIDDEN_PREFIX = ".tirva-", HIDDEN_SUFFIX = ".tmp";
std::string hidden_name(unsigned attempt) {
  static unsigned serial = 0;
  return std::string(HIDDEN_PREFIX) + std::to_string(getpid()) + "-" + std::to_string(serial++) + "-" +
         std::to_string(attempt) + std::string(HIDDEN_SUFFIX);
}

// The permissions a published file takes: those of the file it replaces, else what the
// process's umask gives; in a folder shared with its group (set-group-ID, as an
// installation's folder is) the group may always read it, and write it where it may
// write the folder, whatever the writer's umask.
mode_t published_mode(int fd, const std::string& dir, const struct stat* replaced) {
  struct stat own;
  mode_t mode = replaced ? replaced->st_mode : fstat(fd, &own) == 0 ? own.st_mode : 0644;
  mode &= 07777;
  struct stat folder;
  if (stat(dir.c_str(), &folder) == 0 && (folder.st_mode & S_ISGID))
    mode |= S_IRGRP | (folder.st_mode & S_IWGRP ? S_IWGRP : 0);
  return mode;
}

// A writer killed in the instant between naming its file and publishing it leaves the
// hidden name behind: those of processes that are gone are removed.
void remove_orphans(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (!name.starts_with(HIDDEN_PREFIX) || !name.ends_with(HIDDEN_SUFFIX)) continue;
    long pid = std::strtol(e->d_name + HIDDEN_PREFIX.size(), nullptr, 10);
    if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH) unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

// Decides how a handle keeps its place: seekable ones use pread and pwrite at Handle::pos, the
// others plain read and write in stream order.
bool is_seekable(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISBLK(st.st_mode); }

// What may stand where a file is expected: a FIFO or a socket never (opening a FIFO
// waits for its other end), a device only to be written to (a printer, /dev/full).
bool openable_as_file(const struct stat& st, bool writing) {
  if (S_ISREG(st.st_mode)) return true;
  return writing && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
}

bool openable_as_file(const std::string& host, bool writing) {
  struct stat st;
  // A path that cannot be queried passes, which leaves it to the open that follows to fail with
  // the real host error.
  return stat(host.c_str(), &st) != 0 || openable_as_file(st, writing);
}

// Growing the table can move its elements, so a Handle pointer or reference taken before this call
// must not be used after it. Callers fetch theirs from the returned index.
int free_slot() {
  DosState& s = dos_state();
  for (int i = FIRST_FILE_HANDLE; i < int(s.handles.size()); ++i)
    if (s.handles[i].kind == HandleKind::Free) return i;
  if (int(s.handles.size()) >= MAX_HANDLES) return -1;
  s.handles.emplace_back();
  return int(s.handles.size()) - 1;
}

bool reads(uint8_t access) { return access != OPEN_WRITE; }
bool writes(uint8_t access) { return access != OPEN_READ; }

// Whether a handle opened with share lets another open have access.
bool share_allows(uint8_t share, uint8_t access) {
  switch (share) {
    case SHARE_DENY_ALL: return false;
    case SHARE_DENY_WRITE: return !writes(access);
    case SHARE_DENY_READ: return !reads(access);
    default: return true;  // deny none
  }
}

// DOS file sharing among this program's own handles: compatibility-mode opens go
// together, and deny modes are checked both ways.
bool sharing_conflict(dev_t dev, ino_t ino, uint8_t access, uint8_t share) {
  for (const Handle& h : dos_state().handles) {
    if (h.kind != HandleKind::File || h.dev != dev || h.ino != ino) continue;
    bool oldCompat = h.share == SHARE_COMPAT, newCompat = share == SHARE_COMPAT;
    if (oldCompat && newCompat) continue;
    // Compatibility mode never mixes with a deny mode on the same file, whatever access the two
    // opens want.
    if (oldCompat != newCompat) return true;
    // Both directions count. If the old handle reads with deny-write, a new open for writing fails
    // on the first test; if the old handle writes, a new open with deny-write fails on the second.
    if (!share_allows(h.share, access) || !share_allows(share, h.access)) return true;
  }
  return false;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string comes back.
std::string last_component(const std::string& hostPath) { return hostPath.substr(hostPath.rfind('/') + 1); }

// Each handle has its own read cache, so a change made through one must drop the cached block of
// every other handle on the same file, or they would go on serving old bytes.
void invalidate_caches(dev_t dev, ino_t ino) {
  for (Handle& h : dos_state().handles)
    if (h.kind == HandleKind::File && h.dev == dev && h.ino == ino) h.cache.invalidate();
}

int open_device(DeviceName dev, uint8_t access) {
  int slot = free_slot();
  if (slot < 0) return fail(ERR_TOO_MANY_FILES, LOCUS_UNKNOWN);
  Handle& h = dos_state().handles[slot];
  h = Handle{};
  h.access = access;
  switch (dev) {
    case DeviceName::Prn:
    case DeviceName::Lpt1:
      h.kind = HandleKind::Printer;
      h.printer = printer_open(dev == DeviceName::Prn ? PrinterPort::Prn : PrinterPort::Lpt1);
      break;
    // CON becomes an output handle even when opened for reading: dos_read then answers 0 bytes, as
    // at end of file.
    case DeviceName::Con: h.kind = HandleKind::StdOut; break;
    default: h.kind = HandleKind::Null; break;
  }
  return slot;
}

// Opens the host file with the critical-error loop; -1 when the call failed. The open
// itself never waits (a serial line without carrier, a FIFO put in meanwhile); what
// turns out not to be openable as a file is closed again.
int open_host(const std::string& host, int flags, mode_t mode, bool writing, int drive) {
  // Each round is one attempt. An interrupted open is simply repeated; for other errors
  // host_disk_error decides between another attempt and giving up.
  for (;;) {
    int fd = open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    if (fd >= 0) {
      struct stat st;
      if (fstat(fd, &st) != 0 || !openable_as_file(st, writing)) {
        close(fd);
        fail(ERR_ACCESS_DENIED);
        return -1;
      }
      // O_NONBLOCK was wanted for the open alone. Left on, a slow device could answer later reads
      // and writes with EAGAIN instead of waiting.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno == EINTR) continue;
    if (!host_disk_error(errno, writing, drive)) return -1;
  }
}

// known: the file's status, when the caller has just taken it.
int install_file(int fd, uint8_t access, uint8_t share, int drive, const struct stat* known = nullptr) {
  struct stat st;
  if (known)
    st = *known;
  else if (fstat(fd, &st) != 0) {
    close(fd);
    return fail(ERR_ACCESS_DENIED);
  }
  if (sharing_conflict(st.st_dev, st.st_ino, access, share)) {
    close(fd);
    return fail(ERR_SHARING_VIOLATION);
  }
  int slot = free_slot();
  if (slot < 0) {
    close(fd);
    return fail(ERR_TOO_MANY_FILES, LOCUS_UNKNOWN);
  }
  Handle& h = dos_state().handles[slot];
  h = Handle{};
  h.kind = HandleKind::File;
  h.fd = fd;
  h.access = access;
  h.share = share;
  h.drive = drive;
  h.dev = st.st_dev;
  h.ino = st.st_ino;
  h.seekable = is_seekable(st);
  return slot;
}

// Looks at the owner's write bit, not at what the process may do, so a read-only file is refused
// even to a user whom the host would let write. A missing file is not read-only.
bool read_only_file(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

// Host read at the handle's position, through the critical-error loop.
int64_t host_read(Handle& h, void* buf, uint32_t n) {
  // The position is not moved here; read_file does that by the number of bytes that arrived.
  for (;;) {
    ssize_t r = h.seekable ? pread(h.fd, buf, n, h.pos) : read(h.fd, buf, n);
    if (r >= 0) return r;
    if (errno == EINTR) continue;
    if (!host_disk_error(errno, false, h.drive)) return -1;
  }
}

// Large reads and streams go straight to the host, small reads of seekable files through the
// handle's cache block. Fewer bytes than asked for means the end of the file, a stream with less
// at hand, or a fault after some bytes had come in.
int32_t read_file(Handle& h, void* buf, uint32_t n) {
  if (!reads(h.access)) return fail(ERR_ACCESS_DENIED);
  if (n == 0) return 0;
  if (!h.seekable || n > ReadCache::SMALL_READ) {
    uint32_t got = 0;
    while (got < n) {
      int64_t r = host_read(h, static_cast<uint8_t*>(buf) + got, n - got);
      // Bytes already delivered are reported as a short read. The position stands behind them, so
      // the next read meets the fault again at its start.
      if (r < 0) return got ? int32_t(got) : -1;
      if (r == 0) break;
      got += uint32_t(r);
      if (h.seekable) h.pos += r;
      // A stream gets one read only; asking again for the rest could wait for input that does not
      // come.
      if (!h.seekable) break;
    }
    return int32_t(got);
  }
  if (h.cache.serve(h.pos, buf, n)) {
    h.pos += n;
    return int32_t(n);
  }
  for (;;) {
    if (h.cache.refill(h.fd, h.pos, n) == 0) break;
    if (errno == EINTR) continue;
    if (!host_disk_error(errno, false, h.drive)) return -1;
  }
  // Bytes between the position and the end of the cached block. With start 512, valid 100 and
  // position 600 that is 12, so a read of 64 takes 12; zero or less is end of file.
  int64_t avail = h.cache.start + h.cache.valid - h.pos;
  if (avail <= 0) return 0;
  uint32_t take = avail < int64_t(n) ? uint32_t(avail) : n;
  h.cache.serve(h.pos, buf, take);
  h.pos += take;
  return int32_t(take);
}

int32_t write_file(Handle& h, const void* buf, uint32_t n) {
  if (!writes(h.access)) return fail(ERR_ACCESS_DENIED);
  // Done before the first byte goes out, so that a write that fails halfway leaves no outdated
  // block behind either.
  invalidate_caches(h.dev, h.ino);
  if (n == 0) {
    // A write of no bytes sets the file's length to the position.
    if (!h.seekable) return 0;
    for (;;) {
      // Works both ways: at position 100 a 500-byte file is cut to 100 bytes, and a 40-byte file
      // grows to 100.
      if (ftruncate(h.fd, h.pos) == 0) return 0;
      if (errno == EINTR) continue;
      if (!host_disk_error(errno, true, h.drive)) return -1;
    }
  }
  uint32_t done = 0;
  while (done < n) {
    const uint8_t* p = static_cast<const uint8_t*>(buf) + done;
    ssize_t r = h.seekable ? pwrite(h.fd, p, n - done, h.pos) : write(h.fd, p, n - done);
    if (r > 0) {
      done += uint32_t(r);
      if (h.seekable) h.pos += r;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno, so it is treated as a full disk; repeating it
    // could loop forever.
    int err = r == 0 ? ENOSPC : errno;
    if (classify_host_error(err, true).shortWrite) break;  // a full disk: fewer bytes, no error
    if (!host_disk_error(err, true, h.drive)) return done ? int32_t(done) : -1;
  }
  return int32_t(done);
}

}  // namespace

// The pointer holds only until the table grows, so do not keep it across a call that opens
// something.
Handle* handle_of(int h) {
  DosState& s = dos_state();
  if (h < 0 || h >= int(s.handles.size()) || s.handles[h].kind == HandleKind::Free) {
    fail(ERR_INVALID_HANDLE, LOCUS_UNKNOWN);
    return nullptr;
  }
  return &s.handles[h];
}

int dos_open(const char* path, uint8_t access) {
  // 0x42 splits into access 2 and sharing 0x40. Bit 7 is in neither mask and makes the open fail
  // below.
  uint8_t acc = access & ACCESS_MASK, share = access & SHARE_MASK;
  if (acc > OPEN_READWRITE || share > SHARE_DENY_NONE || (access & 0x80)) return fail(ERR_INVALID_ACCESS);
  WalkResult w;
  if (walk_dos_path(path ? path : "", &w) != 0) return -1;
  // Devices are settled before the existence tests, as no host file stands behind their names.
  if (w.device != DeviceName::None) return open_device(w.device, acc);
  // found counts the components that exist on the host; fewer than the path has means that
  // something along it is missing.
  if (w.found < w.dosParts.size()) return fail(ERR_FILE_NOT_FOUND);
  if (w.isDir) return fail(ERR_ACCESS_DENIED);
  if (writes(acc) && read_only_file(w.hostPath)) return fail(ERR_ACCESS_DENIED);
  if (!openable_as_file(w.hostPath, writes(acc))) return fail(ERR_ACCESS_DENIED);
  int flags = acc == OPEN_READ ? O_RDONLY : acc == OPEN_WRITE ? O_WRONLY : O_RDWR;
  int fd = open_host(w.hostPath, flags, 0, writes(acc), w.drive);
  if (fd < 0) return -1;
  return install_file(fd, acc, share, w.drive);
}

int dos_create(const char* path, uint16_t attr) {
  if (attr & (ATTR_VOLUME | ATTR_DIRECTORY)) return fail(ERR_ACCESS_DENIED);
  WalkResult w;
  if (walk_dos_path(path ? path : "", &w) != 0) return -1;
  if (w.device != DeviceName::None) return open_device(w.device, OPEN_READWRITE);
  if (w.dosParts.empty() || w.isDir) return fail(ERR_ACCESS_DENIED);
  bool exists = w.found == w.dosParts.size();
  if (!exists && has_wildcards(w.lastGiven)) return fail(ERR_PATH_NOT_FOUND);
  if (exists && (read_only_file(w.hostPath) || !openable_as_file(w.hostPath, true))) return fail(ERR_ACCESS_DENIED);
  // Read-only is the only attribute the host keeps (no write permission); archive is
  // what every file has; hidden and system have no host form that keeps the name.
  mode_t mode = (attr & ATTR_READONLY) ? 0444 : 0666;
  int fd = open_host(w.hostPath, O_RDWR | O_CREAT, mode, true, w.drive);
  if (fd < 0) return -1;
  if (!exists) note_host_entry(w.hostParent, last_component(w.hostPath));
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return fail(ERR_ACCESS_DENIED);
  }
  // A file that another handle's sharing mode keeps is refused before it loses its bytes.
  if (sharing_conflict(st.st_dev, st.st_ino, OPEN_READWRITE, SHARE_COMPAT)) {
    close(fd);
    return fail(ERR_SHARING_VIOLATION);
  }
  invalidate_caches(st.st_dev, st.st_ino);
  for (;;) {
    // A device, or a file just made, has nothing to cut.
    if (!S_ISREG(st.st_mode) || st.st_size == 0 || ftruncate(fd, 0) == 0) break;
    if (errno == EINTR) continue;
    if (!host_disk_error(errno, true, w.drive)) {
      close(fd);
      return -1;
    }
  }
  return install_file(fd, OPEN_READWRITE, SHARE_COMPAT, w.drive, &st);
}

int dos_close(int handle) {
  Handle* h = handle_of(handle);
  if (!h) return -1;
  int rc = 0;
  if (h->kind == HandleKind::File) {
    // A failed close cannot be repeated: the error is only reported.
    if (close(h->fd) != 0 && errno != EINTR) rc = fail(classify_host_error(errno, true).dosError);
    if (h->unpublished && !h->hiddenName.empty()) unlink(host_join(h->unpublishedDir, h->hiddenName).c_str());
  } else if (h->kind == HandleKind::Printer && h->printer) {
    if (printer_close(*h->printer) != 0) rc = -1;
  }
  *h = Handle{};
  return rc;
}

int32_t dos_read(int handle, void* buf, uint32_t n) {
  pc::busy_point();
  // Small reads inside the cached block: the log viewer's one record per seek.
  if (Handle* f = readable_file(handle); f && n <= ReadCache::SMALL_READ && f->cache.serve(f->pos, buf, n)) {
    f->pos += n;
    return int32_t(n);
  }
  Handle* h = handle_of(handle);
  if (!h) return -1;
  switch (h->kind) {
    case HandleKind::File: return read_file(*h, buf, n);
    case HandleKind::StdIn: {
      ssize_t r;
      do r = read(0, buf, n);
      while (r < 0 && errno == EINTR);
      return r < 0 ? fail(ERR_READ_FAULT, LOCUS_SERIAL) : int32_t(r);
    }
    default: return 0;
  }
}

int32_t dos_write(int handle, const void* buf, uint32_t n) {
  pc::busy_point();
  Handle* h = handle_of(handle);
  if (!h) return -1;
  switch (h->kind) {
    case HandleKind::File: return write_file(*h, buf, n);
    case HandleKind::StdOut: return console_write(h->toStderr ? 2 : 1, buf, n);
    case HandleKind::Printer:
      // Standard handle 4 starts without a stream and gets it here; open_device asks for one at
      // the open.
      if (!h->printer) h->printer = printer_open(PrinterPort::Prn);
      return printer_write(*h->printer, buf, n);
    case HandleKind::StdIn: return fail(ERR_ACCESS_DENIED);
    // The null device reports everything as written.
    default: return int32_t(n);
  }
}

int64_t dos_seek(int handle, int32_t offset, uint8_t whence) {
  // A shortcut for the commonest seek. Write-only files and the other origins take the longer way
  // below, with the same result for the same target.
  if (Handle* f = readable_file(handle); f && whence == SEEK_FROM_START && offset >= 0) {
    f->pos = offset;
    return offset;
  }
  Handle* h = handle_of(handle);
  if (!h) return -1;
  if (h->kind != HandleKind::File) return 0;
  int64_t base;
  switch (whence) {
    case SEEK_FROM_START: base = 0; break;
    case SEEK_FROM_CURRENT: base = h->pos; break;
    case SEEK_FROM_END: {
      int64_t len = dos_file_length(handle);
      if (len < 0) return -1;
      base = len;
      break;
    }
    default: return fail(ERR_INVALID_FUNCTION, LOCUS_UNKNOWN);
  }
  // Summed in 64 bits, so positions beyond 2 GiB do not wrap. With length 1000, offset -24 from
  // the end gives 976, while -1001 gives -1 and fails with the position unchanged. A position past
  // the end is allowed.
  int64_t p = base + offset;
  if (p < 0) return fail(ERR_NEGATIVE_SEEK);
  h->pos = p;
  return p;
}

// Asks the host on each call, so growth caused by another program shows. Devices and streams have
// length 0.
int64_t dos_file_length(int handle) {
  Handle* h = handle_of(handle);
  if (!h) return -1;
  if (h->kind != HandleKind::File) return 0;
  struct stat st;
  if (fstat(h->fd, &st) != 0) {
    host_disk_error(errno, false, h->drive);
    return -1;
  }
  return h->seekable ? int64_t(st.st_size) : 0;
}

// Unlike handle_of, a bad handle just answers false and leaves the last error alone.
bool dos_is_device(int handle) {
  DosState& s = dos_state();
  if (handle < 0 || handle >= int(s.handles.size())) return false;
  HandleKind k = s.handles[handle].kind;
  return k != HandleKind::File && k != HandleKind::Free;
}

int dos_delete(const char* path) {
  WalkResult w;
  if (walk_dos_path(path ? path : "", &w) != 0) return -1;
  if (w.device != DeviceName::None) return fail(ERR_ACCESS_DENIED);
  if (w.found < w.dosParts.size()) return fail(ERR_FILE_NOT_FOUND);
  // The host's unlink goes by the folder's permissions and would remove a read-only file, so the
  // DOS rule has to be enforced here.
  if (w.isDir || read_only_file(w.hostPath)) return fail(ERR_ACCESS_DENIED);
  for (;;) {
    if (unlink(w.hostPath.c_str()) == 0) break;
    if (errno == EINTR) continue;
    if (!host_disk_error(errno, true, w.drive)) return -1;
  }
  note_host_entry(w.hostParent, last_component(w.hostPath));
  return 0;
}

// Renames or moves within one drive letter. The source may be a folder as well as a file, but not
// a drive's root.
int dos_rename(const char* from, const char* to) {
  WalkResult a, b;
  if (walk_dos_path(from ? from : "", &a) != 0) return -1;
  if (a.device != DeviceName::None) return fail(ERR_ACCESS_DENIED);
  if (a.found < a.dosParts.size()) return fail(ERR_FILE_NOT_FOUND);
  if (a.dosParts.empty()) return fail(ERR_ACCESS_DENIED);
  if (walk_dos_path(to ? to : "", &b) != 0) return -1;
  if (b.drive != a.drive) return fail(ERR_NOT_SAME_DEVICE);
  if (b.dosParts.empty() || b.device != DeviceName::None || has_wildcards(b.lastGiven)) return fail(ERR_ACCESS_DENIED);
  // The target must not exist, unless it is the same entry under another case.
  if (b.found == b.dosParts.size() && b.hostPath != a.hostPath) return fail(ERR_ACCESS_DENIED);
  // Built from the name as given, not from b.hostPath: when file.txt becomes FILE.TXT, b may
  // resolve to the existing entry, and its old spelling would make the rename do nothing.
  std::string target = host_join(b.hostParent, b.lastGiven);
  for (;;) {
    if (rename(a.hostPath.c_str(), target.c_str()) == 0) break;
    if (errno == EINTR) continue;
    if (!host_disk_error(errno, true, a.drive)) return -1;
  }
  // Both names are reported, since the old one is gone and the new one may lie in another folder.
  note_host_entry(a.hostParent, last_component(a.hostPath));
  note_host_entry(b.hostParent, b.lastGiven);
  return 0;
}

int dos_create_unpublished(const char* path) {
  WalkResult w;
  if (walk_dos_path(path ? path : "", &w) != 0) return -1;
  if (w.device != DeviceName::None) return open_device(w.device, OPEN_READWRITE);
  if (w.dosParts.empty() || w.isDir) return fail(ERR_ACCESS_DENIED);
  bool exists = w.found == w.dosParts.size();
  if (!exists && has_wildcards(w.lastGiven)) return fail(ERR_PATH_NOT_FOUND);
  std::string target = exists ? w.hostPath : host_join(w.hostParent, w.lastGiven);
  struct stat st;
  if (exists && lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Through a link the file it names is replaced, and the link stays.
    char real[PATH_MAX];
    if (!realpath(target.c_str(), real)) return fail(ERR_ACCESS_DENIED);
    target = real;
  }
  // Something else than a file there (a device, a pipe): written as it is, as by create.
  if (exists && stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return dos_create(path, 0);
  if (exists && read_only_file(target)) return fail(ERR_ACCESS_DENIED);
  const std::string dir = target.substr(0, target.rfind('/'));
  remove_orphans(dir);
  std::string hidden;
  int fd = -1;
  do fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  // Some file systems keep no nameless file: a hidden one of this run's own instead.
  for (unsigned attempt = 0; fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EEXIST); ++attempt) {
    if (attempt == HIDDEN_NAME_ATTEMPTS) return fail(ERR_ACCESS_DENIED);
    hidden = hidden_name(attempt);
    fd = open(host_join(dir, hidden).c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
  }
  if (fd < 0) return host_disk_error(errno, true, w.drive) ? fail(ERR_ACCESS_DENIED) : -1;
  int handle = install_file(fd, OPEN_READWRITE, SHARE_COMPAT, w.drive);
  if (handle < 0) {
    if (!hidden.empty()) unlink(host_join(dir, hidden).c_str());
    return -1;
  }
  Handle& h = dos_state().handles[handle];
  h.unpublished = true;
  h.publishHost = target;
  h.unpublishedDir = dir;
  h.hiddenName = hidden;
  return handle;
}

int dos_publish(int handle) {
  Handle* h = handle_of(handle);
  if (!h) return -1;
  if (h->kind != HandleKind::File) return 0;  // a device is written as it goes
  if (!h->unpublished) return h->publishHost.empty() ? 0 : fail(ERR_INVALID_HANDLE);
  struct stat st;
  if (lstat(h->publishHost.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || read_only_file(h->publishHost)))
    return fail(ERR_ACCESS_DENIED);
  // A nameless file gets a hidden name first; the rename then replaces the old file at once.
  const std::string self = "/proc/self/fd/" + std::to_string(h->fd);
  for (unsigned attempt = 0; h->hiddenName.empty(); ++attempt) {
    if (attempt == HIDDEN_NAME_ATTEMPTS) return fail(ERR_ACCESS_DENIED);
    std::string candidate = hidden_name(attempt);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, host_join(h->unpublishedDir, candidate).c_str(), AT_SYMLINK_FOLLOW) ==
        0)
      h->hiddenName = candidate;
    else if (errno != EEXIST && errno != EINTR && !host_disk_error(errno, true, h->drive))
      return -1;
  }
  const bool replacing = stat(h->publishHost.c_str(), &st) == 0;
  if (replacing) invalidate_caches(st.st_dev, st.st_ino);
  fchmod(h->fd, published_mode(h->fd, h->unpublishedDir, replacing ? &st : nullptr));
  for (;;) {
    if (rename(host_join(h->unpublishedDir, h->hiddenName).c_str(), h->publishHost.c_str()) == 0) break;
    if (errno == EINTR) continue;
    if (!host_disk_error(errno, true, h->drive)) return -1;
  }
  h->unpublished = false;
  h->hiddenName.clear();
  note_host_entry(h->unpublishedDir, last_component(h->publishHost));
  return 0;
}

}  // namespace dos
