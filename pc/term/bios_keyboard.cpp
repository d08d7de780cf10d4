// INT 16h, INT 21h AH=0Bh, the BIOS buffer pointers, the tick counter and sleeping.
#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/term/kbd_buffer.h"
#include "pc/term/machine_backend.h"

namespace bios {

using pc::term::backend;
using pc::term::kbd;

namespace {

// A poll of an empty buffer gives the machine the chance to deliver input.
bool key_waiting() {
  if (!pc::term::kbd_empty(kbd())) return true;
  backend().poll_input(true);
  return !pc::term::kbd_empty(kbd());
}

}  // namespace

bool kbd_char_ready() { return key_waiting(); }

bool kbd_peek(uint16_t* key) {
  if (!key_waiting()) return false;
  if (key) *key = pc::term::kbd_front(kbd());
  return true;
}

uint16_t kbd_read() {
  if (pc::term::kbd_empty(kbd()) && !backend().wait_for_key()) return 0x011B;
  return pc::term::kbd_pop(kbd());
}

// Programs read these like the BIOS data area: a keyboard interrupt may have come in meanwhile.
bool kbd_buffer_empty() {
  if (pc::term::kbd_empty(kbd())) backend().poll_input(false);
  return pc::term::kbd_empty(kbd());
}

uint16_t kbd_buffer_first() { return pc::term::kbd_front(kbd()); }

void kbd_idle_until(uint64_t hostMs) { backend().idle_until(hostMs); }

void kbd_buffer_flush() {
  auto& b = kbd();
  b.head = b.tail;
}

uint32_t ticks() { return pc::clock_ticks(); }

void sleep_ms(uint32_t ms) { backend().sleep(ms); }

}  // namespace bios
