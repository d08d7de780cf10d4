// The drive table and the start-up state of the DOS layer.
//
// Fixed point of the design: the drive mapping. Each DOS drive letter is a host folder
// from the platform settings (C: is the host root unless they say otherwise); every
// path of the programs is resolved below one of these folders.
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "pc/dos.h"
#include "pc/dos/dos_state.h"
#include "pc/dos/host_errors.h"
#include "pc/dos/printer_device.h"
#include "pc/dos/resolve.h"
#include "pc/platform_config.h"

namespace dos {
namespace {

constexpr size_t MAX_CWD_LENGTH = 63;  // 47h's 64-byte buffer with its NUL

size_t cwd_length(const std::vector<std::string>& parts) {
  size_t n = 0;
  for (const std::string& p : parts) n += p.size() + (n ? 1 : 0);
  return n;
}

// The host's current folder, in DOS names as far as they fit the 64-byte current directory:
// stable whole names when the path fits with them, else 8.3 names.
std::vector<std::string> host_cwd_parts(const std::string& hostDir, const std::vector<std::string>& rest,
                                        bool longNames) {
  std::string host = hostDir;
  std::vector<std::string> cwd;
  for (const std::string& name : rest) {
    const DirListing* list = nullptr;
    const DirEntry* e = lookup_host_entry(host, name, true, &list);
    if (!e || !e->isDir) break;
    cwd.push_back(longNames ? list->stable_name(*e) : e->dosName);
    if (cwd_length(cwd) > MAX_CWD_LENGTH) {
      cwd.pop_back();
      break;
    }
    host = host_join(host, e->hostName);
  }
  return cwd;
}

// The host's current folder becomes the current directory of the drive that holds it
// most deeply.
void take_host_cwd(DosState& s) {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return;
  std::vector<std::string> rest;
  int d = drive_of_host_path(buf, &rest);
  if (d < 0) return;
  s.current = d;
  std::vector<std::string> cwd = host_cwd_parts(s.drives[d].hostDir, rest, true);
  if (cwd.size() < rest.size()) cwd = host_cwd_parts(s.drives[d].hostDir, rest, false);
  s.drives[d].cwd = cwd;
}

void init_state(DosState& s) {
  s.initialised = true;
  for (const pc::DriveConfig& dc : pc::platform_config().drives) {
    if (dc.letter < 'A' || dc.letter > 'Z') continue;
    Drive& d = s.drives[dc.letter - 'A'];
    d.present = true;
    d.hostDir = dc.hostDir.empty() ? "/" : dc.hostDir;
    d.removable = dc.removable;
    d.remote = dc.remote;
  }
  if (!s.drives[2].present) {
    s.drives[2].present = true;
    s.drives[2].hostDir.assign(1, '/');
  }
  s.current = 2;
  s.handles.resize(5);
  s.handles[0].kind = HandleKind::StdIn;
  s.handles[1].kind = HandleKind::StdOut;
  s.handles[2].kind = HandleKind::StdOut;
  s.handles[2].toStderr = true;
  s.handles[3].kind = HandleKind::Null;     // AUX: no serial port here
  s.handles[4].kind = HandleKind::Printer;  // PRN, connected on the first write
  take_host_cwd(s);
}

DosState& raw_state() {
  static DosState s;
  return s;
}

}  // namespace

DosState* g_dosState = nullptr;

DosState& dos_state_setup() {
  DosState& s = raw_state();
  g_dosState = &s;
  if (!s.initialised) init_state(s);
  return s;
}

int fail(uint16_t code, uint8_t locus) {
  DosState& s = dos_state();
  s.lastError = code;
  ExtErrorClass c = ext_class_of(code);
  s.ext = ExtError{code, c.errClass, c.action, locus};
  return -1;
}

uint16_t dos_error() { return dos_state().lastError; }
ExtError dos_ext_error() { return dos_state().ext; }

void dos_set_crit_handler(CritHandler h) { dos_state().crit = h; }
CritHandler dos_crit_handler() { return dos_state().crit; }

void dos_reset() {
  DosState& s = raw_state();
  if (s.initialised) {
    for (size_t i = 0; i < s.handles.size(); ++i)
      if (s.handles[i].kind != HandleKind::Free && i >= 5) dos_close(int(i));
    if (s.iconvDesc) iconv_close(static_cast<iconv_t>(s.iconvDesc));
  }
  s = DosState{};
  init_state(s);
}

}  // namespace dos
