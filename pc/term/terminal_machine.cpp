// The real terminal as the machine: video memory drawn as frames, input decoded into
// the BIOS keyboard buffer and the mouse driver.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pc/busy_point.h"
#include "pc/font8x8.h"
#include "pc/machine.h"
#include "pc/platform_config.h"
#include "pc/term/display_buffer.h"
#include "pc/term/input_queue.h"
#include "pc/term/kbd_buffer.h"
#include "pc/term/key_decoder.h"
#include "pc/term/machine_backend.h"
#include "pc/term/mouse_driver.h"
#include "pc/term/too_small.h"
#include "pc/term/tty_session.h"
#include "pc/term/video_state.h"
#include "pc/clock.h"

namespace pc::term {
namespace {

constexpr int MIN_ROWS = 25, MAX_ROWS = 50, COLUMNS = 80;
constexpr int IDLE_POLL_MS = 15;  // an empty keyboard poll waits this long for input (input ends the wait at once)
constexpr uint64_t MAX_IDLE_UNTIL_MS = 50;  // a program's own moment to look again, when no farther
constexpr int ESC_WAIT_MS = 25;             // a lone Esc waits this long for the rest of a sequence
// Events may wait for the BIOS buffer up to this many; beyond, the terminal's own input
// queue holds the rest (it is not read until the program has taken some).
constexpr size_t MAX_WAITING_EVENTS = 1 << 16;
constexpr uint64_t BUSY_FRAME_MS = 50;  // while the program works without polling, a frame at least this often
// A poll that may not wait, this soon after the terminal was read, leaves what came
// meanwhile to the next poll: an idle loop's mouse poll right after its keyboard poll
// would cost a second reading of the terminal on every pass.
constexpr std::chrono::microseconds REPOLL_GAP{500};

struct TerminalState {
  bool started = false;
  bool handedOver = false;  // machine_suspend_terminal: another program has the terminal
  std::unique_ptr<KeyDecoder> decoder;
  ShownScreen shown;
  TermStyle style;
  int termRows = 0, termCols = 0;
  bool tooSmallShown = false;
  std::string pending;  // bytes for the next frame (bells)
  std::vector<InputEvent> events;
  InputQueue waiting;  // decoded, not yet in the BIOS buffer
  uint64_t lastFrameMs = 0;
  std::chrono::nanoseconds lastReadNs{0};  // when the terminal was last read (pump)
  uint64_t idleUntilMs = 0;                // bios::kbd_idle_until, for the next waiting poll
};

TerminalState& state() {
  static TerminalState s;
  return s;
}

void query_size(TerminalState& s) {
  struct winsize ws {};
  if (ioctl(tty().out, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    s.termRows = ws.ws_row;
    s.termCols = ws.ws_col;
  } else {
    s.termRows = MIN_ROWS;
    s.termCols = COLUMNS;
  }
}

[[noreturn]] void terminal_lost() {
  tty_leave();
  std::exit(1);
}

void send(const std::string& bytes) {
  if (bytes.empty()) return;
  if (!write_all(tty().out, bytes.data(), bytes.size())) terminal_lost();
}

void present() {
  TerminalState& s = state();
  if (!s.started || s.handedOver || !tty().entered) return;
  TtySession& t = tty();
  if (t.resized) {
    t.resized = 0;
    query_size(s);
    s.shown.valid = false;
    s.tooSmallShown = false;
  }
  if (t.redraw) {
    t.redraw = 0;
    s.shown.valid = false;
    s.tooSmallShown = false;
  }
  s.lastFrameMs = pc::clock_host_ms();
  const VideoState& v = video();
  std::string out;
  out.swap(s.pending);
  if (s.termRows < v.rows || s.termCols < v.columns) {
    if (!s.tooSmallShown) {
      append_too_small_message(s.termRows, s.termCols, v.rows, v.columns, &out);
      s.tooSmallShown = true;
      s.shown.valid = false;
    }
    send(out);
    return;
  }
  s.style.blink = v.blink;
  CursorView cursor{v.cursorRow, v.cursorCol, cursor_shape(v.cursorStart, v.cursorEnd)};
  render_frame(s.shown, v.cells.data(), v.rows, v.columns, cursor, s.style, &out);
  send(out);
}

// A program at work between polls: what it wrote shows within BUSY_FRAME_MS.
void busy_frame() {
  if (pc::clock_host_ms() - state().lastFrameMs >= BUSY_FRAME_MS) present();
}

void dispatch(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::Key: break;  // keys go through the waiting queue into the BIOS buffer
    case InputEvent::Kind::MouseMove: mouse_feed_move(e.row, e.col); break;
    case InputEvent::Kind::MouseDown:
    case InputEvent::Kind::MouseUp:
      mouse_feed_move(e.row, e.col);
      mouse_feed_button(e.button, e.kind == InputEvent::Kind::MouseDown);
      break;
    case InputEvent::Kind::Suspend:
      present();
      kill(getpid(), SIGTSTP);  // the handler leaves, stops, and comes back with a redraw
      break;
  }
}

// Waits up to timeoutMs for input, then decodes what has come. What waits for the BIOS
// buffer moves in first; while much waits, the terminal is not read.
void pump(int timeoutMs) {
  TerminalState& s = state();
  s.waiting.deliver(kbd(), dispatch);
  const int settle = s.decoder->settle_in(pc::clock_host_ms());
  if (settle >= 0) timeoutMs = timeoutMs < 0 ? settle : std::min(timeoutMs, settle);
  const bool readInput = s.waiting.waiting() < MAX_WAITING_EVENTS;
  struct pollfd p = {tty().in, static_cast<short>(readInput ? POLLIN : 0), 0};
  const int r = poll(&p, 1, timeoutMs);
  if (r > 0) {
    if (p.revents & POLLIN) {
      char buf[4096];
      const ssize_t n = read(tty().in, buf, sizeof buf);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) terminal_lost();
      if (n > 0) s.decoder->push(buf, static_cast<size_t>(n), pc::clock_host_ms());
    } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      terminal_lost();
    }
  }
  s.events.clear();
  s.decoder->decode(pc::clock_host_ms(), &s.events);
  for (const auto& e : s.events) s.waiting.arrive(e, kbd(), dispatch);
  s.lastReadNs = pc::clock_host_ns();
}

// How long an empty keyboard poll waits: the usual while, or until the moment the program
// named (once).
int idle_wait_ms() {
  TerminalState& s = state();
  const uint64_t until = std::exchange(s.idleUntilMs, 0);
  const uint64_t now = pc::clock_host_ms();
  if (until <= now || until > now + MAX_IDLE_UNTIL_MS) return IDLE_POLL_MS;
  return int(until - now);
}

class TerminalBackend final : public MachineBackend {
 public:
  void poll_input(bool wait) override {
    present();
    if (state().handedOver) return;
    state().waiting.deliver(kbd(), dispatch);
    if (!wait && pc::clock_host_ns() - state().lastReadNs < REPOLL_GAP) return;
    pump(wait && kbd_empty(kbd()) ? idle_wait_ms() : 0);
  }

  void idle_until(uint64_t hostMs) override { state().idleUntilMs = hostMs; }

  bool wait_for_key() override {
    while (kbd_empty(kbd())) {
      present();
      if (state().handedOver) return false;
      pump(1000);  // signals (resize, continue) cut the wait short
    }
    return true;
  }

  void sleep(uint32_t ms) override {
    const uint64_t end = pc::clock_host_ms() + ms;
    for (;;) {
      present();
      const uint64_t now = pc::clock_host_ms();
      if (now >= end) break;
      if (state().handedOver) {
        usleep(static_cast<useconds_t>((end - now) * 1000));
        break;
      }
      pump(static_cast<int>(end - now));
    }
  }

  void bell() override { state().pending += '\a'; }
};

TerminalBackend g_terminal;

void stop_at_exit() {
  TerminalState& s = state();
  if (!s.started) return;
  if (!s.handedOver) tty_leave_and_drain();
  tty_remove_signal_handlers();
  pc::busy_point_set_hook(nullptr);
  s.started = false;
}

}  // namespace
}  // namespace pc::term

namespace pc {

bool machine_start_terminal() {
  using namespace pc::term;
  TerminalState& s = state();
  if (s.started) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "The program needs a terminal (standard input and output).\n");
    return false;
  }
  if (!pc::font8x8()) {
    std::fprintf(stderr, "%s\n", pc::font8x8_error().c_str());
    return false;
  }
  s.decoder = std::make_unique<KeyDecoder>(nullptr, ESC_WAIT_MS);
  if (!s.decoder->ok()) {
    std::fprintf(stderr, "Terminal input cannot be set up for TERM=%s.\n",
                 std::getenv("TERM") ? std::getenv("TERM") : "");
    return false;
  }
  const bool insideTmux = std::getenv("TMUX") != nullptr;
  if (!tty_prepare(STDIN_FILENO, STDOUT_FILENO, insideTmux)) {
    std::fprintf(stderr, "The terminal settings cannot be read.\n");
    return false;
  }
  // Handlers first: a resize between the size query and the first frame must not be missed.
  tty_install_signal_handlers();
  query_size(s);
  const int rows = std::clamp(s.termRows, MIN_ROWS, MAX_ROWS);
  const bool mono = pc::platform_config().monochrome;
  video_reset(rows, COLUMNS, mono);
  kbd_reset();
  s.waiting.clear();
  mouse_state_reset(true, rows, COLUMNS);
  const char* colorterm = std::getenv("COLORTERM");
  s.style.truecolor = colorterm && (!std::strcmp(colorterm, "truecolor") || !std::strcmp(colorterm, "24bit"));
  s.style.monochrome = mono;
  s.shown = ShownScreen{};
  tty_enter();
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(stop_at_exit);
  }
  s.started = true;
  set_backend(&g_terminal);
  pc::busy_point_set_hook(busy_frame);
  present();
  return true;
}

void machine_suspend_terminal() {
  using namespace pc::term;
  TerminalState& s = state();
  if (!s.started || s.handedOver) return;
  present();
  tty_leave_and_drain();
  s.handedOver = true;
}

void machine_resume_terminal() {
  using namespace pc::term;
  TerminalState& s = state();
  if (!s.started || !s.handedOver) return;
  s.handedOver = false;
  query_size(s);
  tty_enter();  // asks for a full redraw
  present();
}

}  // namespace pc
