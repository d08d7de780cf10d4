/*
 * Keeps one shared ring of key words: a push advances tail, a pop advances head, and both wrap at
 * SLOTS.
 */
#include "pc/term/kbd_buffer.h"

namespace pc::term {

KbdBuffer& kbd() {
  static KbdBuffer buffer;
  return buffer;
}

void kbd_reset() { kbd() = KbdBuffer{}; }

bool kbd_empty(const KbdBuffer& b) { return b.head == b.tail; }

// One slot stays free, since equal pointers already mean empty.
bool kbd_full(const KbdBuffer& b) { return (b.tail + 1) % KbdBuffer::SLOTS == b.head; }

// Adding SLOTS keeps a wrapped difference positive: head 14, tail 2 gives 4.
int kbd_count(const KbdBuffer& b) { return (b.tail - b.head + KbdBuffer::SLOTS) % KbdBuffer::SLOTS; }

bool kbd_push(KbdBuffer& b, uint16_t word) {
  if (kbd_full(b)) {
    ++b.dropped;
    return false;
  }
  b.words[b.tail] = word;
  b.tail = static_cast<uint8_t>((b.tail + 1) % KbdBuffer::SLOTS);
  return true;
}

uint16_t kbd_front(const KbdBuffer& b) { return b.words[b.head]; }

uint16_t kbd_pop(KbdBuffer& b) {
  uint16_t w = b.words[b.head];
  if (!kbd_empty(b)) b.head = static_cast<uint8_t>((b.head + 1) % KbdBuffer::SLOTS);
  return w;
}

}  // namespace pc::term
