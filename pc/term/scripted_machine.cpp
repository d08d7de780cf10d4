/*
 * Runs the program against a queue of scripted events and a clock that moves only when told to.
 * The functions in pc::script append to the queue; script_deliver takes events from its front into
 * the keyboard buffer and the mouse driver, or runs them as calls. The backend triggers that
 * delivery when it is polled, waits for a key or sleeps, and time passes through script_advance,
 * so a long pause costs no real waiting.
 */
#include <cstdio>
#include <cstdlib>

#include "pc/clock.h"
#include "pc/font8x8.h"
#include "pc/keytable.h"
#include "pc/machine.h"
#include "pc/term/kbd_buffer.h"
#include "pc/term/machine_backend.h"
#include "pc/term/mouse_driver.h"
#include "pc/term/script_state.h"
#include "pc/term/video_state.h"

namespace pc::term {

ScriptState& script_state() {
  static ScriptState state;
  return state;
}

void script_state_reset() { script_state() = ScriptState{}; }

void script_advance(uint64_t ms) {
  script_state().nowMs += ms;
  if (pc::clock_is_virtual()) pc::clock_advance_ms(ms);
}

void script_deliver() {
  ScriptState& s = script_state();
  while (!s.events.empty()) {
    // A copy, because the click and call cases still use the event after pop_front has destroyed
    // the queued one.
    ScriptEvent e = s.events.front();
    switch (e.kind) {
      case ScriptEvent::Kind::Wait:
        // A pause is timed from the pass that finds it at the front, not from when it was queued.
        // Reached at 100 with ms 50, it ends at 150; waitStarted keeps later passes from pushing
        // that end back.
        if (!s.waitStarted) {
          s.waitStarted = true;
          s.holdUntil = s.nowMs + e.ms;
        }
        if (s.nowMs < s.holdUntil) return;
        s.waitStarted = false;
        s.events.pop_front();
        break;
      case ScriptEvent::Kind::Key:
        if (kbd_full(kbd())) return;
        kbd_push(kbd(), e.word);
        s.events.pop_front();
        break;
      case ScriptEvent::Kind::Click:
        if (!kbd_empty(kbd())) return;
        s.events.pop_front();
        mouse_feed_move(e.row, e.col);
        mouse_feed_button(e.button, true);
        mouse_feed_button(e.button, false);
        return;
      case ScriptEvent::Kind::Call:
        s.events.pop_front();  // before the call: it may add to the script
        e.fn(e.arg);
        break;
    }
  }
}

namespace {

bool mouse_releases_waiting() {
  const MouseState& m = mouse_state();
  for (int r : m.releases)
    if (r) return true;
  return false;
}

class ScriptedBackend final : public MachineBackend {
 public:
  void poll_input(bool wait) override {
    script_deliver();
    if (wait && kbd_empty(kbd())) {
      script_advance(1);
      script_deliver();
      note_dry_poll();
    }
  }

  // A loop that only peeks would spin for ever once the script is used up: after a
  // long idle stretch it gets an Esc, and the dry-read limit applies as for kbd_read.
  static void note_dry_poll() {
    ScriptState& s = script_state();
    if (!s.events.empty() || !kbd_empty(kbd()) || mouse_releases_waiting()) {
      s.dryIdleMs = 0;
      return;
    }
    // Each dry poll stands for 1 ms, so the 60000th in a row gets past this line; pending input
    // restarts the count.
    if (++s.dryIdleMs < DRY_IDLE_LIMIT_MS) return;
    s.dryIdleMs = 0;
    s.exhausted = true;
    // The count is shared with wait_for_key: 10000 dry answers are allowed in total, and the next
    // one aborts.
    if (++s.dryReads > DRY_READ_LIMIT) {
      std::fprintf(stderr, "scripted machine: the program kept polling after the script ran out\n");
      std::abort();
    }
    kbd_push(kbd(), 0x011B);
  }

  bool wait_for_key() override {
    ScriptState& s = script_state();
    for (;;) {
      script_deliver();
      if (!kbd_empty(kbd())) return true;
      if (s.events.empty()) break;
      // Only a pause can hold the script back now: let the clock run to its end.
      const ScriptEvent& front = s.events.front();
      // After a click the front may be a pause not yet started; the next pass starts it and the
      // one after jumps to its end.
      if (front.kind == ScriptEvent::Kind::Wait && s.waitStarted && s.holdUntil > s.nowMs)
        script_advance(s.holdUntil - s.nowMs);
    }
    s.exhausted = true;
    if (++s.dryReads > DRY_READ_LIMIT) {
      std::fprintf(stderr,
                   "scripted machine: the program kept waiting for keys after the script "
                   "ran out (%d reads answered with Esc)\n",
                   DRY_READ_LIMIT);
      std::abort();
    }
    return false;
  }

  void sleep(uint32_t ms) override {
    // The clock moves in one jump before delivery, so a pause first reached afterwards starts at
    // the new time and still runs in full.
    script_advance(ms);
    script_deliver();
  }

  void bell() override {}
};

MachineBackend* g_current = nullptr;

}  // namespace

MachineBackend& scripted_backend() {
  static ScriptedBackend b;
  return b;
}

// With no backend set, or after set_backend(nullptr), the scripted one answers.
MachineBackend& backend() { return g_current ? *g_current : scripted_backend(); }

void set_backend(MachineBackend* b) { g_current = b; }

}  // namespace pc::term

namespace pc {

// Queue events only after this call, since the script state reset discards whatever is already
// there.
void machine_start_scripted(int rows, int columns, uint32_t msSinceMidnight) {
  using namespace pc::term;
  video_reset(rows, columns, false);
  kbd_reset();
  mouse_state_reset(true, rows, columns);
  script_state_reset();
  pc::clock_use_virtual(1997, 10, 25, msSinceMidnight);
  set_backend(&scripted_backend());
}

namespace script {

using pc::term::script_state;
using pc::term::ScriptEvent;

void keys(std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    ScriptEvent e;
    e.word = w;
    script_state().events.push_back(e);
  }
}

void type(const char* text) {
  for (const char* p = text; *p; ++p) {
    ScriptEvent e;
    // The cast keeps characters above 7Fh from turning negative where char is signed.
    e.word = pc::char_key_word(static_cast<uint8_t>(*p));
    script_state().events.push_back(e);
  }
}

void click(int row, int col, int button) {
  ScriptEvent e;
  e.kind = ScriptEvent::Kind::Click;
  e.row = row;
  e.col = col;
  e.button = button;
  script_state().events.push_back(e);
}

void wait_ms(uint32_t ms) {
  ScriptEvent e;
  e.kind = ScriptEvent::Kind::Wait;
  e.ms = ms;
  script_state().events.push_back(e);
}

// Only the pointer is queued, so what arg points to must live until the event is delivered.
void call(void (*fn)(void*), void* arg) {
  ScriptEvent e;
  e.kind = ScriptEvent::Kind::Call;
  e.fn = fn;
  e.arg = arg;
  script_state().events.push_back(e);
}

bool exhausted() { return script_state().exhausted; }

void advance_ms(uint32_t ms) {
  pc::term::script_advance(ms);
  pc::term::script_deliver();
}

uint64_t now_ms() { return script_state().nowMs; }

void set_time_of_day(uint32_t ms) { pc::clock_set_time_of_day(ms); }

void set_date(uint16_t year, uint8_t month, uint8_t day) { pc::clock_set_date(year, month, day); }

void set_monochrome(bool mono) { pc::term::video().monochrome = mono; }

void set_mouse_present(bool present) { pc::term::mouse_state().present = present; }

}  // namespace script
}  // namespace pc
