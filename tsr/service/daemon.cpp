/*
 * Puts the recorder in the background, keeps its pid file and stops a running one. detach_begin
 * forks and leaves parent and child joined by a pipe; the parent blocks on it until the child
 * passes its start status to detach_report, or until the pipe closes without one. stop_recorder
 * looks for a pid in up to three places in turn, sends SIGTERM and polls until that process has
 * ended.
 */
#include "tsr/service/daemon.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/mux/server.h"

namespace tsr {
namespace {

constexpr int STOP_WAIT_MS = 5000;

// At most 63 bytes from one read; a missing, unreadable or empty file gives an empty string, which
// the callers take as no match.
std::string read_small_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char buf[64];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  return n > 0 ? std::string(buf, size_t(n)) : "";
}

void sleep_ms(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

// Gone, or ended and waiting for its parent to collect it.
bool process_ended(int pid) {
  // Signal 0 is not delivered and only tests the pid. A failure with EPERM still means the process
  // exists, so only ESRCH counts as gone.
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::string stat = read_small_file("/proc/" + std::to_string(pid) + "/stat");
  // The name in parentheses may itself hold a ')', so the last one counts: in "812 (tirvatsr) Z 1"
  // the state letter stands two characters after it.
  size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

}  // namespace

int detach_begin(int* readyFd) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return 2;
  pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid > 0) {
    // If the parent kept this end open, a child that died before reporting would leave it waiting
    // forever. Closed, read returns 0 and the status is 2.
    close(p[1]);
    unsigned char status = 2;
    ssize_t n;
    do n = read(p[0], &status, 1);
    while (n < 0 && errno == EINTR);
    close(p[0]);
    return n == 1 ? status : 2;
  }
  close(p[0]);
  // A new session separates the child from the parent's controlling terminal.
  setsid();
  *readyFd = p[1];
  return -1;
}

void detach_report(int readyFd, int status) {
  if (readyFd < 0) return;
  if (status == 0) {
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      close(null);
    }
    if (chdir("/") != 0) {
      // The recorder works with absolute paths only; staying put is harmless.
    }
  }
  unsigned char b = uint8_t(status);
  ssize_t n = write(readyFd, &b, 1);
  (void)n;
  close(readyFd);
}

int pidfile_write(const std::string& path, int pid) {
  std::string tmp = path + ".tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  char buf[24];
  int len = std::snprintf(buf, sizeof buf, "%d\n", pid);
  bool ok = write(fd, buf, size_t(len)) == len;
  // close stands first so that it runs even after a failed write; its own failure also stops the
  // rename.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return -1;
  }
  return 0;
}

int pidfile_read(const std::string& path) {
  std::string t = read_small_file(path);
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  // "812\n" gives 812. Zero and negative values are refused because kill would take them as
  // process groups.
  if (end == t.c_str() || v <= 0 || v > 0x3FFFFFFF) return 0;
  return int(v);
}

void pidfile_remove(const std::string& path, int pid) {
  // If another recorder has since written its own pid here, the file stays.
  if (!path.empty() && pidfile_read(path) == pid) unlink(path.c_str());
}

bool is_recorder_process(int pid) {
  std::string comm = read_small_file("/proc/" + std::to_string(pid) + "/comm");
  return comm == "tirvatsr\n";
}

int stop_recorder(const std::string& dir, const std::string& pidfile, std::string* msg) {
  int pid = mux::server_pid(dir);
  if (pid <= 0) {
    // The socket file was removed or replaced: the folder lock still names the recorder.
    int p = mux::server_lock_holder(dir);
    if (p > 0 && is_recorder_process(p)) pid = p;
  }
  if (pid <= 0 && !pidfile.empty()) {
    // A recorder that stopped answering can still be stopped through its pid file,
    // but only when that pid still belongs to a recorder.
    int p = pidfile_read(pidfile);
    if (p > 0 && is_recorder_process(p)) pid = p;
  }
  if (pid <= 0) {
    *msg = "no recorder is running in " + dir;
    return 1;
  }
  if (kill(pid, SIGTERM) != 0) {
    *msg = "cannot stop pid " + std::to_string(pid) + ": " + std::strerror(errno);
    return 2;
  }
  for (int waited = 0; waited < STOP_WAIT_MS; waited += 20) {
    if (process_ended(pid)) {
      *msg = "recorder stopped (pid " + std::to_string(pid) + ")";
      return 0;
    }
    sleep_ms(20);
  }
  *msg = "recorder pid " + std::to_string(pid) + " did not stop";
  return 2;
}

}  // namespace tsr
