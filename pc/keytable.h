// The PC keyboard: one entry per physical key with the BIOS key words it gives
// (INT 16h AH=00h) alone, with Shift, with Ctrl and with Alt.
//
// Shared by every input back end: the terminal decoder and the graph program's
// window map what they receive onto these keys, so a key means the same word
// everywhere. Key word = scan code << 8 | character; 0 = the combination gives nothing.
#pragma once

#include <cstdint>

namespace pc {

enum class PhysKey : uint8_t {
  None = 0,
  Esc,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Digit0,
  Minus,
  Equals,
  Backspace,
  Tab,
  Q,
  W,
  E,
  R,
  T,
  Y,
  U,
  I,
  O,
  P,
  LeftBracket,
  RightBracket,
  Enter,
  A,
  S,
  D,
  F,
  G,
  H,
  J,
  K,
  L,
  Semicolon,
  Apostrophe,
  Grave,
  Backslash,
  Z,
  X,
  C,
  V,
  B,
  N,
  M,
  Comma,
  Period,
  Slash,
  Space,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  // The grey cursor block.
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Up,
  Down,
  Left,
  Right,
  // The numeric keypad, digits as with NumLock on.
  Kp0,
  Kp1,
  Kp2,
  Kp3,
  Kp4,
  Kp5,
  Kp6,
  Kp7,
  Kp8,
  Kp9,
  KpDecimal,
  KpPlus,
  KpMinus,
  KpMultiply,
  KpDivide,
  KpEnter,
  Count
};

struct KeyWords {
  uint16_t normal, shift, ctrl, alt;
};

enum KeyMod : unsigned { MOD_NONE = 0, MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4 };

// The row of the table for a key (all zero for None).
const KeyWords& key_words(PhysKey key);
// The word for a key with modifiers: Alt wins over Ctrl, Ctrl over Shift.
// Letters: Shift gives the capital letter.
uint16_t key_word(PhysKey key, unsigned mods);
// Scan code of a key (the high byte of its normal word; 0 for None).
uint8_t key_scan(PhysKey key);

// The key of the main block that types a character: ASCII 20h..7Eh, and the control
// characters 08h, 09h, 0Dh, 1Bh. *shifted tells whether Shift is needed. None if no key types it.
PhysKey key_for_ascii(uint8_t c, bool* shifted);
// The key of the Russian ЙЦУКЕН layout for a Cyrillic letter in code page 866 (Й = Q ... Ё = `).
PhysKey key_for_cyrillic(uint8_t cp866, bool* shifted);
// The word typing a code page 866 character gives: its key's scan code (0 when it has no key)
// with the character.
uint16_t char_key_word(uint8_t cp866);

}  // namespace pc
