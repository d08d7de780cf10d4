// Date and time, the program's own path, running programs and ending.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "pc/clock.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "pc/dos/console.h"
#include "pc/dos/dos_state.h"
#include "pc/dos/resolve.h"
#include "pc/dos/spawn.h"

namespace dos {

Date dos_get_date() {
  pc::LocalTime t = pc::clock_now();
  return Date{t.year, t.month, t.day, t.dayOfWeek};
}

Time dos_get_time() {
  uint32_t ms = pc::clock_now().msOfDay;
  return Time{uint8_t(ms / 3'600'000), uint8_t(ms / 60'000 % 60), uint8_t(ms / 1000 % 60), uint8_t(ms / 10 % 100)};
}

namespace {

constexpr size_t MAX_DIR_LENGTH = 63;  // a directory without drive and root, as 47h gives it

// Length of the folders of a path (all but a last component that is no folder) joined with '\'.
size_t folders_length(const WalkResult& w) {
  size_t folders = w.isDir ? w.dosParts.size() : w.dosParts.size() - std::min<size_t>(w.dosParts.size(), 1);
  size_t n = 0;
  for (size_t i = 0; i < folders; ++i) n += w.dosParts[i].size() + (i ? 1 : 0);
  return n;
}

// A relative host path ("d/2024*" on a command line) is host text below the current directory.
bool is_dos_form(const std::string& p) { return p.find('\\') != std::string::npos || (p.size() >= 2 && p[1] == ':'); }

}  // namespace

std::string dos_path_from_host(const std::string& hostPath) {
  std::string path = hostPath;
  if (!path.empty() && path[0] != '/' && !is_dos_form(path)) {
    DosState& s = dos_state();
    WalkResult cwd;
    std::string here = format_dos_path(s.current, s.drives[s.current].cwd);
    if (walk_dos_path(here, &cwd, WALK_LENIENT | WALK_LONG_NAMES) == 0) path = host_join(cwd.hostPath, path);
  }
  WalkResult w;
  if (walk_dos_path(path, &w, WALK_LENIENT | WALK_LONG_NAMES) != 0) return "";
  // Whole long names only while the folders fit DOS's 64-byte directory, as the start-up
  // directory does; the programs keep such paths in 80-byte buffers.
  if (folders_length(w) > MAX_DIR_LENGTH && walk_dos_path(path, &w, WALK_LENIENT) != 0) return "";
  return format_dos_path(w.drive, w.dosParts);
}

bool dos_host_path(const char* dosPath, std::string* hostPath) {
  WalkResult w;
  if (walk_dos_path(dosPath ? dosPath : "", &w) != 0) return false;
  *hostPath = w.hostPath;
  return true;
}

std::string dos_program_path() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  return dos_path_from_host(std::string(buf, size_t(n)));
}

namespace {

// The host program and its words; false when the program's path leads nowhere.
bool exec_setup(const char* programDosPath, const char* const* argv, std::vector<std::string>* args,
                SpawnOptions* opt) {
  std::string host;
  if (!dos_host_path(programDosPath, &host)) return false;
  if (argv && argv[0]) {
    for (const char* const* a = argv; *a; ++a) args->push_back(cp866::to_utf8(*a));
  } else {
    args->push_back(host);
  }
  // The child runs in the current directory of the current drive, as under DOS.
  DosState& s = dos_state();
  std::string cwdHost;
  std::string cwd = format_dos_path(s.current, s.drives[s.current].cwd);
  opt->searchPath = false;
  opt->program = host;  // argv[0] stays as given
  if (dos_host_path(cwd.c_str(), &cwdHost)) opt->cwd = cwdHost;
  return true;
}

int wait_for(pid_t pid) {
  int status = -1;
  return wait_child(pid, -1, &status) ? status : -1;
}

}  // namespace

int dos_exec(const char* programDosPath, const char* const* argv) {
  std::vector<std::string> args;
  SpawnOptions opt;
  if (!exec_setup(programDosPath, argv, &args, &opt)) return -1;
  pid_t pid = spawn_program(args, opt, nullptr);
  return pid < 0 ? -1 : wait_for(pid);
}

int dos_exec_capture(const char* programDosPath, const char* const* argv, std::string* output) {
  output->clear();
  std::vector<std::string> args;
  SpawnOptions opt;
  if (!exec_setup(programDosPath, argv, &args, &opt)) return -1;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  opt.outputFd = fds[1];
  pid_t pid = spawn_program(args, opt, nullptr);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  // Read to the end, so a talkative program never waits on a full pipe; beyond the
  // first bytes nothing is kept.
  std::string raw;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    raw.append(buf, std::min(size_t(n), DOS_EXEC_OUTPUT_MAX - std::min(raw.size(), DOS_EXEC_OUTPUT_MAX)));
  }
  close(fds[0]);
  *output = console_text_to_cp866(raw);
  return wait_for(pid);
}

[[noreturn]] void dos_exit(int status) {
  DosState& s = dos_state();
  for (size_t i = 5; i < s.handles.size(); ++i)
    if (s.handles[i].kind != HandleKind::Free) dos_close(int(i));
  s.handles[4].printer.reset();  // ends what went to the standard printer
  s.lpt1.stream.reset();         // and a print job on the parallel port
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace dos
