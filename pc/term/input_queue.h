// Terminal input that has arrived but is not in the BIOS keyboard buffer yet.
//
// A terminal delivers a paste, or keys typed while the program is busy, all at once; the
// BIOS buffer holds 15 keys. The rest waits here, in order, and moves into the buffer as
// the program reads it empty, so nothing typed or pasted is lost. Mouse events behind
// waiting keys wait with them, so a click never overtakes the keys typed before it.
#pragma once

#include <cstddef>
#include <deque>

#include "pc/term/kbd_buffer.h"
#include "pc/term/key_decoder.h"

namespace pc::term {

class InputQueue {
 public:
  using Sink = void (*)(const InputEvent&);  // delivers a mouse or suspend event

  // Hands e on at once when nothing waits and there is room, else keeps it.
  void arrive(const InputEvent& e, KbdBuffer& kbd, Sink sink);
  // Moves what waits into the buffer while it has room.
  void deliver(KbdBuffer& kbd, Sink sink);
  size_t waiting() const { return events_.size(); }
  void clear() { events_.clear(); }

 private:
  std::deque<InputEvent> events_;
};

}  // namespace pc::term
