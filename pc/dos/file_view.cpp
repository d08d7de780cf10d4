#include "pc/file_view.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <mutex>
#include <numeric>

#include "pc/dos/dos_state.h"
#include "pc/dos/resolve.h"

namespace pc {
namespace {

// A mapped file that another program truncates raises SIGBUS where the scan touches the
// lost pages. The scan in progress on that thread is broken off instead of the program.
struct ScanGuard {
  sigjmp_buf jump;
  const uint8_t* from;
  const uint8_t* to;
};
thread_local ScanGuard* t_guard = nullptr;
struct sigaction g_previousBusHandler;
std::once_flag g_guardInstalled;

void on_bus_error(int sig, siginfo_t* info, void* context) {
  ScanGuard* g = t_guard;
  const uint8_t* at = static_cast<const uint8_t*>(info->si_addr);
  if (g && at >= g->from && at < g->to) {
    t_guard = nullptr;
    siglongjmp(g->jump, 1);
  }
  // Not a view's fault: what was there before.
  const struct sigaction& prev = g_previousBusHandler;
  if (prev.sa_flags & SA_SIGINFO) {
    prev.sa_sigaction(sig, info, context);
  } else if (prev.sa_handler != SIG_IGN && prev.sa_handler != SIG_DFL) {
    prev.sa_handler(sig);
  } else {
    signal(sig, SIG_DFL);  // the faulting access runs again and ends the program as usual
  }
}

void install_guard() {
  struct sigaction sa = {};
  sa.sa_sigaction = on_bus_error;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGBUS, &sa, &g_previousBusHandler);
}

// A piece is the least whole number of units that is also a whole number of 2 MiB (the
// size of the large pages the page cache may hold a file in; pieces that cut such pages
// in two are mapped several times slower): 6 MiB for day-file records.
constexpr uint64_t LARGE_PAGE_BYTES = 2 * 1024 * 1024;

// The file's current length; false when it is no longer a plain file.
bool current_length(int fd, uint64_t* size) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = uint64_t(st.st_size);
  return true;
}

// Host path of a DOS path, leaving the DOS error state as it was and never asking the
// critical-error handler (a drive without its medium is just a missing file here).
bool quiet_host_path(const char* dosPath, std::string* host) {
  dos::DosState& s = dos::dos_state();
  uint16_t lastError = s.lastError;
  dos::ExtError ext = s.ext;
  dos::WalkResult w;
  int rc = dos::walk_dos_path(dosPath ? dosPath : "", &w, dos::WALK_LENIENT);
  s.lastError = lastError;
  s.ext = ext;
  if (rc != 0 || w.isDir) return false;
  *host = w.hostPath;
  return true;
}

// One piece, mapped for the scan and under the guard.
int scan_piece(FileView* v, uint64_t at, size_t len, void (*scan)(void*, const uint8_t*, uint64_t), void* ctx) {
  void* m = mmap(nullptr, len, PROT_READ, MAP_SHARED, v->fd, off_t(at));
  if (m == MAP_FAILED) return VIEW_FAILED;
  const uint8_t* bytes = static_cast<const uint8_t*>(m);
  madvise(m, len, MADV_SEQUENTIAL);
  ScanGuard guard;
  guard.from = bytes;
  guard.to = bytes + len;
  if (sigsetjmp(guard.jump, 1) != 0) {  // broken off: the file is shorter now
    munmap(m, len);
    if (!current_length(v->fd, &v->size)) v->size = 0;
    return VIEW_SHRUNK;
  }
  t_guard = &guard;
  scan(ctx, bytes, len);
  t_guard = nullptr;
  munmap(m, len);
  return VIEW_OK;
}

}  // namespace

int file_view_open(const char* dosPath, FileView* v) {
  *v = FileView{};
  std::string host;
  if (!quiet_host_path(dosPath, &host)) return VIEW_FAILED;
  std::call_once(g_guardInstalled, install_guard);
  int fd;
  do fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return VIEW_FAILED;
  v->fd = fd;
  if (!current_length(fd, &v->size)) {
    file_view_close(v);
    return VIEW_FAILED;
  }
  return VIEW_OK;
}

int file_view_scan(FileView* v, uint32_t unitBytes, void (*scan)(void*, const uint8_t*, uint64_t), void* ctx) {
  if (v->fd < 0) return VIEW_FAILED;
  uint64_t piece = std::lcm(LARGE_PAGE_BYTES, uint64_t(unitBytes ? unitBytes : 1));
  for (uint64_t at = 0; at < v->size; at += piece) {
    int rc = scan_piece(v, at, size_t(std::min(piece, v->size - at)), scan, ctx);
    if (rc != VIEW_OK) return rc;
  }
  return VIEW_OK;
}

void file_view_close(FileView* v) {
  if (v->fd >= 0) close(v->fd);
  v->fd = -1;
  v->size = 0;
}

}  // namespace pc
