/*
 * Passes events on in order, keys to the keyboard buffer and others to the sink, stopping at a key
 * that finds the buffer full.
 */
#include "pc/term/input_queue.h"

namespace pc::term {

void InputQueue::arrive(const InputEvent& e, KbdBuffer& kbd, Sink sink) {
  if (e.kind == InputEvent::Kind::Suspend) {
    sink(e);  // Ctrl+Z acts at once, as the terminal's own would
    return;
  }
  events_.push_back(e);
  deliver(kbd, sink);
}

void InputQueue::deliver(KbdBuffer& kbd, Sink sink) {
  while (!events_.empty()) {
    const InputEvent& e = events_.front();
    if (e.kind == InputEvent::Kind::Key) {
      if (kbd_full(kbd)) return;
      kbd_push(kbd, e.word);
    } else {
      sink(e);
    }
    // Popped last, because e refers to this element.
    events_.pop_front();
  }
}

}  // namespace pc::term
