// The BIOS keyboard buffer: a ring of 16 words of which 15 can hold keys, with the
// head and tail pointers programs look at directly (0040:001A, 0040:001C).
#pragma once

#include <cstdint>

namespace pc::term {

struct KbdBuffer {
  static constexpr int SLOTS = 16;
  uint16_t words[SLOTS] = {};
  uint8_t head = 0;  // next key to read
  uint8_t tail = 0;  // where the next key goes
  int dropped = 0;   // keys refused because the buffer was full
};

KbdBuffer& kbd();
void kbd_reset();

bool kbd_empty(const KbdBuffer& b);
bool kbd_full(const KbdBuffer& b);
int kbd_count(const KbdBuffer& b);
// Stores a key; a full buffer refuses it (the BIOS beeps then).
bool kbd_push(KbdBuffer& b, uint16_t word);
uint16_t kbd_front(const KbdBuffer& b);  // valid when not empty
uint16_t kbd_pop(KbdBuffer& b);          // valid when not empty

}  // namespace pc::term
