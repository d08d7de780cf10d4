#include "pc/dos/printer_device.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/cp866.h"
#include "pc/dos.h"
#include "pc/dos/crit_error.h"
#include "pc/dos/dos_state.h"
#include "pc/dos/host_errors.h"
#include "pc/dos/spawn.h"
#include "pc/platform_config.h"
#include "pc/clock.h"

namespace dos {
namespace {

int8_t crit_of_write_errno(int err) {
  if (err == ENOSPC) return CRIT_OUT_OF_PAPER;  // the parallel-port drivers' "out of paper"
  if (err == EIO) return CRIT_WRITE_FAULT;
  return CRIT_NOT_READY;
}

// Writes with SIGPIPE held back, so a print command that quit gives EPIPE instead of
// ending this program.
ssize_t write_no_sigpipe(int fd, const void* p, size_t n) {
  sigset_t pipeSet, old;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE that was already pending must stay pending, so only one raised by this write is
  // taken off below.
  bool wasPending = sigismember(&pending, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  ssize_t r = write(fd, p, n);
  // The signal calls below may change errno, which write_fd reads to choose its critical code.
  int err = errno;
  if (r < 0 && err == EPIPE && !wasPending) {
    timespec zero{0, 0};
    // Takes the signal before the old mask returns, since unblocking it while pending would
    // deliver it. The zero time-out keeps this from waiting.
    sigtimedwait(&pipeSet, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return r;
}

constexpr size_t LP_MESSAGE_MAX = 1024;  // the first line of lp's complaint is enough

// The program's name and the device, "tirvamgr PRN", for a job nobody named.
std::string default_title(const char* name8) {
  std::string device(name8, 8);
  device.erase(device.find_last_not_of(' ') + 1);
  return std::string(program_invocation_short_name) + " " + device;
}

// What lp said on its standard error, on one line.
std::string lp_message(int fd) {
  char buf[LP_MESSAGE_MAX];
  ssize_t n = read(fd, buf, sizeof buf);
  std::string s = n > 0 ? std::string(buf, size_t(n)) : "";
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s.empty() ? "no reason given" : s;
}

// The operator sees the "not ready" box; the reason goes to the system log, and to the
// standard error as well when that is not the screen (tirvamgr 2>>print.log).
void log_refusal(const std::string& title, const std::string& queue, int status, const std::string& why) {
  openlog(nullptr, LOG_PID | (isatty(2) ? 0 : LOG_PERROR), LOG_LPR);
  syslog(LOG_WARNING, "print job \"%s\" to %s refused (lp status %d): %s", title.c_str(),
         queue.empty() ? "the default printer" : queue.c_str(), status, why.c_str());
  closelog();
}

// Never destroyed: print streams still end their jobs while the program's statics go.
std::vector<pid_t>& print_children() {
  static std::vector<pid_t>* pids = new std::vector<pid_t>;
  return *pids;
}

}  // namespace

void dos_print_title(const std::string& utf8) { dos_state().printTitle = utf8; }

void reap_print_children() {
  std::vector<pid_t>& pids = print_children();
  for (size_t i = 0; i < pids.size();) {
    int st;
    if (wait_child(pids[i], 0, &st))
      pids.erase(pids.begin() + long(i));
    else
      ++i;
  }
}

PrinterStream::PrinterStream(PrinterTarget target, bool lpText, const char* name8, int timeoutMs)
    : target_(std::move(target)), lpText_(lpText), timeoutMs_(timeoutMs) {
  // Copies exactly 8 bytes, so name8 must be blank-padded and name_ has no terminating zero.
  std::memcpy(name_, name8, sizeof name_);
}

PrinterStream::~PrinterStream() { end_job(); }

int8_t PrinterStream::connect() {
  if (target_.kind == PrinterTarget::Kind::Lp) return find_in_path("lp").empty() ? CRIT_NOT_READY : CRIT_NONE;
  if (fd_ >= 0) return CRIT_NONE;
  failed_ = false;
  // O_NONBLOCK makes a full device answer EAGAIN, without which the time-out in write_fd could not
  // work. For a file, O_APPEND puts the job after what is already there.
  switch (target_.kind) {
    case PrinterTarget::Kind::File:
      fd_ = open(target_.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
      break;
    case PrinterTarget::Kind::Device:
      fd_ = open(target_.path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      break;
    default: {
      SpawnOptions opt;
      opt.pipeStdin = true;
      opt.quiet = true;
      child_ = spawn_program(target_.argv, opt, &fd_);
      if (child_ < 0) fd_ = -1;
      break;
    }
  }
  return fd_ >= 0 ? CRIT_NONE : CRIT_NOT_READY;
}

void PrinterStream::discard() {
  lpJob_.clear();
  drop_connection(true);
}

// The caller sets *sent before the call. It grows with each partial write, so it is right even
// when an error is returned.
int8_t PrinterStream::write_fd(const uint8_t* p, uint32_t n, uint32_t* sent) {
  uint64_t deadline = pc::clock_host_ms() + uint64_t(timeoutMs_);
  while (*sent < n) {
    ssize_t r = write_no_sigpipe(fd_, p + *sent, n - *sent);
    if (r > 0) {
      *sent += uint32_t(r);
      deadline = pc::clock_host_ms() + uint64_t(timeoutMs_);  // a slow printer that takes bytes is fine
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno != EAGAIN) return crit_of_write_errno(errno);
    uint64_t now = pc::clock_host_ms();
    if (now >= deadline) return CRIT_NOT_READY;  // time-out: the printer takes nothing
    pollfd pfd{fd_, POLLOUT, 0};
    poll(&pfd, 1, int(deadline - now));
  }
  return CRIT_NONE;
}

int8_t PrinterStream::send(const void* p, uint32_t n, uint32_t* sent) {
  *sent = 0;
  int8_t c = connect();
  if (c != CRIT_NONE) return c;
  if (target_.kind == PrinterTarget::Kind::Lp) {
    std::string_view bytes(static_cast<const char*>(p), n);
    // Code page 866 has one byte per character, so text split over several sends can be converted
    // piece by piece. *sent counts the caller's bytes, not the UTF-8 length.
    lpJob_ += lpText_ ? cp866::to_utf8(bytes) : std::string(bytes);
    *sent = n;
    return CRIT_NONE;
  }
  c = write_fd(static_cast<const uint8_t*>(p), n, sent);
  if (c != CRIT_NONE) drop_connection(true);
  return c;
}

void PrinterStream::drop_connection(bool failed) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (child_ > 0) {
    int st;
    if (failed) {
      // The job is lost anyway; a command that takes no input is not left running.
      kill(child_, SIGKILL);
      wait_child(child_, -1, &st);
    } else if (!wait_child(child_, timeoutMs_, &st)) {
      print_children().push_back(child_);
    }
  }
  child_ = -1;
  failed_ = failed;
}

int8_t PrinterStream::end_job() {
  reap_print_children();
  if (target_.kind != PrinterTarget::Kind::Lp) {
    bool wasCommand = child_ > 0;
    pid_t pid = child_;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!wasCommand) return CRIT_NONE;
    int st = 0;
    child_ = -1;
    if (!wait_child(pid, timeoutMs_, &st)) {
      print_children().push_back(pid);  // still printing: leave it to finish
      return CRIT_NONE;
    }
    return st == 0 ? CRIT_NONE : CRIT_NOT_READY;
  }
  if (lpJob_.empty()) return CRIT_NONE;
  const std::string& named = dos_state().printTitle;
  std::string title = named.empty() ? default_title(name_) : named;
  std::vector<std::string> argv = {"lp", "-t", title};
  if (!target_.path.empty()) {
    argv.push_back("-d");
    argv.push_back(target_.path);
  }
  if (!lpText_) {
    argv.push_back("-o");
    argv.push_back("raw");
  }
  // lp's complaint comes back through a pipe of its own; the screen stays clean.
  int said[2];
  if (pipe2(said, O_CLOEXEC | O_NONBLOCK) != 0) return CRIT_NOT_READY;
  SpawnOptions opt;
  opt.pipeStdin = true;
  opt.quiet = true;
  opt.stderrFd = said[1];
  fd_ = -1;
  child_ = spawn_program(argv, opt, &fd_);
  int spawnErr = errno;
  close(said[1]);
  if (child_ < 0) {
    close(said[0]);
    log_refusal(title, target_.path, -1, std::string("cannot run lp: ") + std::strerror(spawnErr));
    return CRIT_NOT_READY;
  }
  uint32_t sent = 0;
  int8_t c = write_fd(reinterpret_cast<const uint8_t*>(lpJob_.data()), uint32_t(lpJob_.size()), &sent);
  if (c != CRIT_NONE) {
    drop_connection(true);
    failed_ = false;
    log_refusal(title, target_.path, -1, lp_message(said[0]));
    close(said[0]);
    return c;
  }
  // lp that refuses the job (no printer set up, scheduler down) says so in its status;
  // one still busy after the time-out has taken it and is left to finish.
  close(fd_);
  fd_ = -1;
  pid_t pid = child_;
  child_ = -1;
  int st = 0;
  if (!wait_child(pid, timeoutMs_, &st)) {
    print_children().push_back(pid);
  } else if (st != 0) {
    log_refusal(title, target_.path, st, lp_message(said[0]));
    close(said[0]);
    return CRIT_NOT_READY;  // the job stays for a retry
  }
  close(said[0]);
  lpJob_.clear();
  return CRIT_NONE;
}

std::unique_ptr<PrinterStream> printer_open(PrinterPort port) {
  reap_print_children();
  const pc::PlatformConfig& cfg = pc::platform_config();
  bool prn = port == PrinterPort::Prn;
  PrinterTarget t;
  bool ok = parse_printer_target(prn ? cfg.prn : cfg.lpt1, &t);
  if (!ok) t = PrinterTarget{PrinterTarget::Kind::Device, "", {}};  // a setting that names nothing: never ready
  return std::make_unique<PrinterStream>(std::move(t), prn, prn ? "PRN     " : "LPT1    ",
                                         dos_state().printerTimeoutMs);
}

int32_t printer_write(PrinterStream& ps, const void* buf, uint32_t n) {
  uint32_t done = 0;
  // n == 0 still goes round once, so an empty write also checks that the target can be reached. If
  // 40 of 100 bytes went out before an error, a retry sends the other 60.
  while (done < n || n == 0) {
    uint32_t sent = 0;
    int8_t c = ps.send(static_cast<const uint8_t*>(buf) + done, n - done, &sent);
    done += sent;
    if (c == CRIT_NONE) break;
    if (!crit_device_error(c, true, ps.name8())) return -1;
  }
  return int32_t(done);
}

int printer_close(PrinterStream& ps) {
  for (;;) {
    int8_t c = ps.end_job();
    if (c == CRIT_NONE) return 0;
    if (!crit_device_error(c, true, ps.name8())) {
      // Empties the job so that the destructor's end_job has nothing left to send.
      ps.discard();
      return -1;
    }
  }
}

}  // namespace dos
