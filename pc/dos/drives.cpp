// Drives and current directories (0Eh, 19h, 3Bh, 47h) and the drive IOCTLs (4408h, 4409h, 440Eh).
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "pc/dos.h"
#include "pc/dos/dos_state.h"
#include "pc/dos/resolve.h"

namespace dos {
namespace {

constexpr size_t MAX_CWD_LENGTH = 63;
constexpr uint16_t DX_REMOTE = 0x1000;

// Network and user-space file systems answer as remote drives.
constexpr long REMOTE_FS_TYPES[] = {0x6969 /* NFS */,
                                    0x517B /* SMB */,
                                    long(0xFF534D42) /* CIFS */,
                                    long(0xFE534D42) /* SMB2 */,
                                    0x65735546 /* FUSE */,
                                    0x01021997 /* 9P */,
                                    0x5346414F /* AFS */,
                                    0x00C36400 /* Ceph */,
                                    0x73757245 /* Coda */,
                                    0x564C /* NCP */};

// 1 = A, 0 = the current drive; -1 when there is no such drive.
int drive_index(int drive) {
  // The result indexes the drives array: 3 (C) gives 2, and 0 gives whatever drive is current.
  DosState& s = dos_state();
  int d = drive == 0 ? s.current : drive - 1;
  if (d < 0 || d >= 26 || !s.drives[d].present) return -1;
  return d;
}

// Finds the block device that holds the folder by its device number and reads its flag in sysfs. A
// partition has no such file of its own, so the parent disk is tried next. The first number read
// decides; with none, as on a file system without a block device, the answer is false.
bool host_says_removable(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return false;
  char base[64];
  std::snprintf(base, sizeof base, "/sys/dev/block/%u:%u", major(st.st_dev), minor(st.st_dev));
  for (const char* rel : {"/removable", "/../removable"}) {
    std::ifstream in(std::string(base) + rel);
    int v = 0;
    if (in >> v) return v == 1;
  }
  return false;
}

// Compares the file system's type number with the table; a folder that cannot be queried counts as
// local.
bool host_says_remote(const std::string& dir) {
  struct statfs sf;
  if (statfs(dir.c_str(), &sf) != 0) return false;
  for (long t : REMOTE_FS_TYPES)
    if (long(sf.f_type) == t) return true;
  return false;
}

// Length of the parts with one backslash between them: {"AB","C"} gives 2 + 1 + 1 = 4.
size_t joined_length(const std::vector<std::string>& parts) {
  size_t n = 0;
  for (const std::string& p : parts) n += p.size() + (n ? 1 : 0);
  return n;
}

}  // namespace

int dos_get_drive() { return dos_state().current; }

// Counts from 0 = A, unlike drive_index. A drive that is not present leaves the current one as it
// was, and the count is returned either way. Gaps count: with C and F present the result is 6.
int dos_set_drive(int drive) {
  DosState& s = dos_state();
  if (drive >= 0 && drive < 26 && s.drives[drive].present) s.current = drive;
  int last = 0;
  for (int d = 0; d < 26; ++d)
    if (s.drives[d].present) last = d + 1;
  return last < 5 ? 5 : last;  // LASTDRIVE is at least E
}

// 0 is excluded because drive_index would take it as the current drive.
bool dos_drive_exists(int drive) { return drive >= 1 && drive_index(drive) >= 0; }

// buf must hold 64 bytes. The text has neither drive letter nor leading backslash, so the root
// gives an empty string.
int dos_get_cwd(int drive, char* buf) {
  int d = drive_index(drive);
  if (d < 0) return fail(ERR_INVALID_DRIVE);
  std::string s;
  for (const std::string& p : dos_state().drives[d].cwd) {
    if (!s.empty()) s += '\\';
    s += p;
  }
  s.resize(std::min(s.size(), MAX_CWD_LENGTH));
  std::memcpy(buf, s.c_str(), s.size() + 1);
  return 0;
}

// Changes the directory of the drive the path resolves to, but not the current drive. Nothing is
// stored unless the whole walk succeeds and the result fits 47h's buffer.
int dos_chdir(const char* path) {
  WalkResult w;
  if (walk_dos_path(path ? path : "", &w) != 0) return -1;
  if (!w.isDir || joined_length(w.dosParts) > MAX_CWD_LENGTH) return fail(ERR_PATH_NOT_FOUND);
  dos_state().drives[w.drive].cwd = w.dosParts;
  return 0;
}

// Returns 0 for removable, 1 for fixed and -1 for no such drive. The configured flag is enough by
// itself; the host is asked only when it is off.
int dos_ioctl_removable(int drive) {
  int d = drive_index(drive);
  if (d < 0) return fail(ERR_INVALID_DRIVE);
  const Drive& dr = dos_state().drives[d];
  return dr.removable || host_says_removable(dr.hostDir) ? 0 : 1;
}

// On failure dx is left unwritten.
int dos_ioctl_remote(int drive, uint16_t* dx) {
  int d = drive_index(drive);
  if (d < 0) return fail(ERR_INVALID_DRIVE);
  const Drive& dr = dos_state().drives[d];
  *dx = dr.remote || host_says_remote(dr.hostDir) ? DX_REMOTE : 0;
  return 0;
}

int dos_ioctl_drive_map(int drive) {
  if (drive_index(drive) < 0) return fail(ERR_INVALID_DRIVE);
  return 0;  // every letter is a drive of its own
}

}  // namespace dos
