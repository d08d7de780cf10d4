#include "pc/dos/detached_close.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dos {
namespace {

// Every descriptor but a and b closed (the standard ones too: a pipe the program writes
// ends when the program does, not when the child does).
void keep_only(int a, int b) {
  const unsigned lo = unsigned(std::min(a, b)), hi = unsigned(std::max(a, b));
  if (lo > 0) close_range(0, lo - 1, 0);
  if (hi > lo + 1) close_range(lo + 1, hi - 1, 0);
  close_range(hi + 1, ~0U, 0);
}

}  // namespace

bool close_detached(int fd) {
  int gate[2];
  if (pipe2(gate, O_CLOEXEC) != 0) {
    close(fd);
    return false;
  }
  // A copy of the process (as fork, without the fork handlers of libraries) that sends no
  // signal when it ends; reparented when the program ends, it is reaped as any orphan.
  const long pid = syscall(SYS_clone, 0L, nullptr, nullptr, nullptr, 0L);
  if (pid == 0) {
    keep_only(fd, gate[0]);
    // Its copy must be the last one: it waits until the caller has closed its own.
    char byte;
    while (read(gate[0], &byte, 1) < 0 && errno == EINTR) {}
    close(fd);
    _exit(0);
  }
  close(gate[0]);
  close(fd);
  close(gate[1]);
  return pid > 0;
}

}  // namespace dos
