// The terminal's modes while a program owns it, each paired with its undo, and a
// restore that is safe inside a signal handler (only write and tcsetattr).
#pragma once

#include <csignal>
#include <cstddef>
#include <termios.h>

namespace pc::term {

struct TtySession {
  int in = -1, out = -1;
  struct termios saved {};
  struct termios raw {};
  char enter[256] = {};
  size_t enterLen = 0;
  char leave[256] = {};
  size_t leaveLen = 0;
  volatile sig_atomic_t entered = 0;  // our modes are on
  volatile sig_atomic_t redraw = 0;   // the picture must be drawn again from scratch
  volatile sig_atomic_t resized = 0;  // SIGWINCH came
};

TtySession& tty();

// Saves the terminal's state and prepares the mode sequences. insideTmux leaves out
// what tmux does not need (meta-sends-escape). False when in is not a terminal.
bool tty_prepare(int in, int out, bool insideTmux);
// Raw input and every mode on; and back. Both only write and call tcsetattr.
void tty_enter();
void tty_leave();
// tty_leave, then drops the input still on its way (mouse reports) so it does not reach the shell.
void tty_leave_and_drain();

// Handlers that give the terminal back on SIGINT, SIGTERM, SIGHUP and crashes,
// suspend on SIGTSTP, and note SIGWINCH/SIGCONT.
void tty_install_signal_handlers();
void tty_remove_signal_handlers();

// Writes everything, retrying after interrupts; false when the terminal is gone.
bool write_all(int fd, const char* data, size_t n);

}  // namespace pc::term
