#include "pc/term/tty_session.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc::term {
namespace {

struct Mode {
  const char* on;
  const char* off;
  bool outsideTmuxOnly;
};

// Entered top to bottom, left bottom to top.
constexpr Mode MODES[] = {
    {"\x1b[?1049h", "\x1b[?1049l", false},            // alternate screen
    {"", "\x1b[?25h", false},                         // cursor shown again
    {"", "\x1b[0m", false},                           // attributes
    {"", "\x1b[0 q", false},                          // the terminal's own cursor shape
    {"\x1b[?1h\x1b=", "\x1b[?1l\x1b>", false},        // cursor and keypad application mode
    {"\x1b[?1036s\x1b[?1036h", "\x1b[?1036r", true},  // xterm: Alt sends Esc (saved, restored)
    {"\x1b[?1000h\x1b[?1002h\x1b[?1006h", "\x1b[?1006l\x1b[?1002l\x1b[?1000l", false},  // mouse, SGR
};

void append(char* buf, size_t cap, size_t* len, const char* s) {
  const size_t n = std::strlen(s);
  if (*len + n >= cap) return;
  std::memcpy(buf + *len, s, n);
  *len += n;
}

int g_signals[] = {SIGINT, SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,
                   SIGFPE, SIGILL,  SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};

void die_by(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void on_signal(int sig) {
  const int savedErrno = errno;
  TtySession& t = tty();
  switch (sig) {
    case SIGWINCH: t.resized = 1; break;
    case SIGCONT:
      // Someone else may have put the terminal back to cooked mode while we were stopped.
      if (t.entered) {
        tcsetattr(t.in, TCSANOW, &t.raw);
        t.redraw = 1;
      }
      break;
    case SIGTSTP:
      if (t.entered) {
        tty_leave();
        kill(getpid(), SIGSTOP);
        tty_enter();
        t.redraw = 1;
      } else {
        kill(getpid(), SIGSTOP);
      }
      break;
    case SIGHUP:
      // The terminal is gone: restore what can be restored and end.
      tty_leave();
      _exit(1);
    default: tty_leave(); die_by(sig);
  }
  errno = savedErrno;
}

}  // namespace

TtySession& tty() {
  static TtySession session;
  return session;
}

bool write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd p = {fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool tty_prepare(int in, int out, bool insideTmux) {
  TtySession& t = tty();
  if (tcgetattr(in, &t.saved) != 0) return false;
  t.in = in;
  t.out = out;
  t.raw = t.saved;
  t.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // No signal keys: Ctrl+C and Ctrl+Z arrive as keys (Ctrl+Z suspends through our own handler).
  t.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.raw.c_cflag |= CS8;
  t.raw.c_cc[VMIN] = 1;
  t.raw.c_cc[VTIME] = 0;
  t.enterLen = t.leaveLen = 0;
  constexpr size_t MODE_COUNT = sizeof MODES / sizeof MODES[0];
  for (size_t i = 0; i < MODE_COUNT; ++i)
    if (!(MODES[i].outsideTmuxOnly && insideTmux)) append(t.enter, sizeof t.enter, &t.enterLen, MODES[i].on);
  for (size_t i = MODE_COUNT; i-- > 0;)
    if (!(MODES[i].outsideTmuxOnly && insideTmux)) append(t.leave, sizeof t.leave, &t.leaveLen, MODES[i].off);
  return true;
}

void tty_enter() {
  TtySession& t = tty();
  if (t.in < 0) return;
  tcsetattr(t.in, TCSANOW, &t.raw);
  write_all(t.out, t.enter, t.enterLen);
  t.entered = 1;
  t.redraw = 1;
}

void tty_leave() {
  TtySession& t = tty();
  if (!t.entered) return;
  t.entered = 0;
  write_all(t.out, t.leave, t.leaveLen);
  tcsetattr(t.in, TCSADRAIN, &t.saved);
}

void tty_leave_and_drain() {
  TtySession& t = tty();
  const bool was = t.entered;
  tty_leave();
  if (!was) return;
  // Reports the terminal sent before it saw the mouse switched off arrive a moment later.
  char junk[512];
  struct pollfd p = {t.in, POLLIN, 0};
  for (int quiet = 0; quiet < 2;) {
    if (poll(&p, 1, 15) > 0 && (p.revents & POLLIN)) {
      if (read(t.in, junk, sizeof junk) <= 0) break;
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  tcflush(t.in, TCIFLUSH);
}

void tty_install_signal_handlers() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int s : g_signals) sigaddset(&sa.sa_mask, s);
  for (int s : g_signals) {
    struct sigaction act = sa;
    // Crashes must not be caught twice; a stop must not hold other signals back.
    if (s == SIGSEGV || s == SIGBUS || s == SIGFPE || s == SIGILL || s == SIGABRT)
      act.sa_flags = SA_RESETHAND | SA_NODEFER;
    else if (s == SIGWINCH || s == SIGCONT)
      act.sa_flags = SA_RESTART;
    sigaction(s, &act, nullptr);
  }
}

void tty_remove_signal_handlers() {
  for (int s : g_signals) signal(s, SIG_DFL);
}

}  // namespace pc::term
