/*
 * Translates SDL keyboard events into BIOS key words and puts them in the key queue. A press that
 * gives a control character or is held with Ctrl or Alt is queued at once; any other press waits
 * in SdlKeyState for the text input that tells which character the layout gives. If no usable text
 * comes, the release of that key queues the key table's word instead. Events must therefore arrive
 * in SDL's order and share one SdlKeyState.
 */
#include "pc/gfx/sdl_keys.h"

#include "pc/cp866.h"
#include "pc/gfx.h"

namespace gfx {

namespace {

using pc::PhysKey;

struct ScanToKey {
  SDL_Scancode sc;
  PhysKey key;
};

// Searched from the top, one entry per scancode. Two scancodes may share a key, as both backslash
// keys do.
constexpr ScanToKey SCAN_KEYS[] = {
    {SDL_SCANCODE_ESCAPE, PhysKey::Esc},
    {SDL_SCANCODE_1, PhysKey::Digit1},
    {SDL_SCANCODE_2, PhysKey::Digit2},
    {SDL_SCANCODE_3, PhysKey::Digit3},
    {SDL_SCANCODE_4, PhysKey::Digit4},
    {SDL_SCANCODE_5, PhysKey::Digit5},
    {SDL_SCANCODE_6, PhysKey::Digit6},
    {SDL_SCANCODE_7, PhysKey::Digit7},
    {SDL_SCANCODE_8, PhysKey::Digit8},
    {SDL_SCANCODE_9, PhysKey::Digit9},
    {SDL_SCANCODE_0, PhysKey::Digit0},
    {SDL_SCANCODE_MINUS, PhysKey::Minus},
    {SDL_SCANCODE_EQUALS, PhysKey::Equals},
    {SDL_SCANCODE_BACKSPACE, PhysKey::Backspace},
    {SDL_SCANCODE_TAB, PhysKey::Tab},
    {SDL_SCANCODE_Q, PhysKey::Q},
    {SDL_SCANCODE_W, PhysKey::W},
    {SDL_SCANCODE_E, PhysKey::E},
    {SDL_SCANCODE_R, PhysKey::R},
    {SDL_SCANCODE_T, PhysKey::T},
    {SDL_SCANCODE_Y, PhysKey::Y},
    {SDL_SCANCODE_U, PhysKey::U},
    {SDL_SCANCODE_I, PhysKey::I},
    {SDL_SCANCODE_O, PhysKey::O},
    {SDL_SCANCODE_P, PhysKey::P},
    {SDL_SCANCODE_LEFTBRACKET, PhysKey::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, PhysKey::RightBracket},
    {SDL_SCANCODE_RETURN, PhysKey::Enter},
    {SDL_SCANCODE_A, PhysKey::A},
    {SDL_SCANCODE_S, PhysKey::S},
    {SDL_SCANCODE_D, PhysKey::D},
    {SDL_SCANCODE_F, PhysKey::F},
    {SDL_SCANCODE_G, PhysKey::G},
    {SDL_SCANCODE_H, PhysKey::H},
    {SDL_SCANCODE_J, PhysKey::J},
    {SDL_SCANCODE_K, PhysKey::K},
    {SDL_SCANCODE_L, PhysKey::L},
    {SDL_SCANCODE_SEMICOLON, PhysKey::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, PhysKey::Apostrophe},
    {SDL_SCANCODE_GRAVE, PhysKey::Grave},
    {SDL_SCANCODE_BACKSLASH, PhysKey::Backslash},
    {SDL_SCANCODE_NONUSBACKSLASH, PhysKey::Backslash},
    {SDL_SCANCODE_Z, PhysKey::Z},
    {SDL_SCANCODE_X, PhysKey::X},
    {SDL_SCANCODE_C, PhysKey::C},
    {SDL_SCANCODE_V, PhysKey::V},
    {SDL_SCANCODE_B, PhysKey::B},
    {SDL_SCANCODE_N, PhysKey::N},
    {SDL_SCANCODE_M, PhysKey::M},
    {SDL_SCANCODE_COMMA, PhysKey::Comma},
    {SDL_SCANCODE_PERIOD, PhysKey::Period},
    {SDL_SCANCODE_SLASH, PhysKey::Slash},
    {SDL_SCANCODE_SPACE, PhysKey::Space},
    {SDL_SCANCODE_F1, PhysKey::F1},
    {SDL_SCANCODE_F2, PhysKey::F2},
    {SDL_SCANCODE_F3, PhysKey::F3},
    {SDL_SCANCODE_F4, PhysKey::F4},
    {SDL_SCANCODE_F5, PhysKey::F5},
    {SDL_SCANCODE_F6, PhysKey::F6},
    {SDL_SCANCODE_F7, PhysKey::F7},
    {SDL_SCANCODE_F8, PhysKey::F8},
    {SDL_SCANCODE_F9, PhysKey::F9},
    {SDL_SCANCODE_F10, PhysKey::F10},
    {SDL_SCANCODE_F11, PhysKey::F11},
    {SDL_SCANCODE_F12, PhysKey::F12},
    {SDL_SCANCODE_INSERT, PhysKey::Insert},
    {SDL_SCANCODE_DELETE, PhysKey::Delete},
    {SDL_SCANCODE_HOME, PhysKey::Home},
    {SDL_SCANCODE_END, PhysKey::End},
    {SDL_SCANCODE_PAGEUP, PhysKey::PageUp},
    {SDL_SCANCODE_PAGEDOWN, PhysKey::PageDown},
    {SDL_SCANCODE_UP, PhysKey::Up},
    {SDL_SCANCODE_DOWN, PhysKey::Down},
    {SDL_SCANCODE_LEFT, PhysKey::Left},
    {SDL_SCANCODE_RIGHT, PhysKey::Right},
    {SDL_SCANCODE_KP_0, PhysKey::Kp0},
    {SDL_SCANCODE_KP_1, PhysKey::Kp1},
    {SDL_SCANCODE_KP_2, PhysKey::Kp2},
    {SDL_SCANCODE_KP_3, PhysKey::Kp3},
    {SDL_SCANCODE_KP_4, PhysKey::Kp4},
    {SDL_SCANCODE_KP_5, PhysKey::Kp5},
    {SDL_SCANCODE_KP_6, PhysKey::Kp6},
    {SDL_SCANCODE_KP_7, PhysKey::Kp7},
    {SDL_SCANCODE_KP_8, PhysKey::Kp8},
    {SDL_SCANCODE_KP_9, PhysKey::Kp9},
    {SDL_SCANCODE_KP_PERIOD, PhysKey::KpDecimal},
    {SDL_SCANCODE_KP_PLUS, PhysKey::KpPlus},
    {SDL_SCANCODE_KP_MINUS, PhysKey::KpMinus},
    {SDL_SCANCODE_KP_MULTIPLY, PhysKey::KpMultiply},
    {SDL_SCANCODE_KP_DIVIDE, PhysKey::KpDivide},
    {SDL_SCANCODE_KP_ENTER, PhysKey::KpEnter},
};

// Kp0 to Kp9 are tested as a range, so they must stay consecutive in PhysKey.
bool is_numlock_key(PhysKey k) { return (k >= PhysKey::Kp0 && k <= PhysKey::Kp9) || k == PhysKey::KpDecimal; }

// Decodes one UTF-8 sequence; returns its length (0 at the end).
int utf8_next(const char* s, char32_t* cp) {
  auto b = static_cast<unsigned char>(s[0]);
  if (!b) return 0;
  // A stray continuation byte (0x80 to 0xBF) counts as one byte long, so the caller still moves
  // forward.
  int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  // Keeps only the payload bits of the lead byte. For D0 96 the length is 2 and the mask 0x1F,
  // leaving 0x10; the next byte adds 0x16, giving U+0416.
  char32_t v = len == 1 ? b : b & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    if (!s[k]) return k;  // truncated sequence: skip it
    v = v << 6 | (static_cast<unsigned char>(s[k]) & 0x3F);
  }
  *cp = v;
  return len;
}

void key_down(const SDL_KeyboardEvent& k, SdlKeyState* st) {
  PhysKey key = phys_key_from_scancode(k.keysym.scancode);
  // Each press starts afresh, so a drop or a waiting key left by the previous press cannot affect
  // this one's text.
  st->dropText = false;
  st->typing = PhysKey::None;
  if (key == PhysKey::None) return;  // modifier keys and keys the PC did not have
  unsigned mods = key_mods_from_sdl(k.keysym.mod, key);
  uint16_t word = pc::key_word(key, mods);
  if (!word) return;
  uint8_t ch = uint8_t(word);
  // The test below 0x20 also takes words whose character is 0, where only the scan code tells the
  // key.
  if (mods & (pc::MOD_CTRL | pc::MOD_ALT) || ch < 0x20) {
    gfx_queue_key(word);
    st->dropText = true;  // X11 still sends the letter after Alt+letter and Ctrl+keypad +/-
    return;
  }
  // A typing key: its character comes with the text input (keyboard layout, Cyrillic).
  st->typing = key;
  // Kept from the press because the modifier may be released before the key, and key_up needs the
  // state that held when it went down.
  st->typingMods = mods;
}

void text_input(const char* text, SdlKeyState* st) {
  if (st->dropText) {
    // Drops one text event only; the next one counts again.
    st->dropText = false;
    return;
  }
  char32_t cp = 0;
  for (int n; (n = utf8_next(text, &cp)) > 0; text += n) {
    int b = cp866::from_unicode(cp);
    // Skipping leaves typing set, so key_up can still queue the table's word when no character was
    // usable.
    if (b < 0x20) continue;  // not in code page 866, or a control character
    // The scan code comes from the pressed key and the character from the layout: scan 27h with
    // character 86h makes 2786h. Text without a waiting key gets its word from the character
    // alone.
    uint16_t word =
        st->typing != PhysKey::None ? uint16_t(pc::key_scan(st->typing) << 8 | b) : pc::char_key_word(uint8_t(b));
    // One input may carry several characters; only the first belongs to the pressed key. Clearing
    // it also keeps key_up from queuing the key twice.
    st->typing = PhysKey::None;
    gfx_queue_key(word);
  }
}

void key_up(const SDL_KeyboardEvent& k, SdlKeyState* st) {
  // A typing key whose text input never came still gives its key table word.
  if (st->typing != PhysKey::None && phys_key_from_scancode(k.keysym.scancode) == st->typing) {
    // A word of 0 means the table has nothing for this key, so nothing is queued.
    if (uint16_t w = pc::key_word(st->typing, st->typingMods)) gfx_queue_key(w);
    st->typing = PhysKey::None;
  }
}

}  // namespace

PhysKey phys_key_from_scancode(SDL_Scancode sc) {
  for (const ScanToKey& e : SCAN_KEYS)
    if (e.sc == sc) return e.key;
  return PhysKey::None;
}

unsigned key_mods_from_sdl(uint16_t m, PhysKey key) {
  unsigned mods = 0;
  // Each KMOD mask covers the left and right keys, so either one sets the bit.
  if (m & KMOD_SHIFT) mods |= pc::MOD_SHIFT;
  if (m & KMOD_CTRL) mods |= pc::MOD_CTRL;
  if (m & KMOD_ALT) mods |= pc::MOD_ALT;
  // Toggled rather than set, so that Shift reverses NumLock: with NumLock off, no Shift gives
  // MOD_SHIFT, and a held Shift gives none.
  if (is_numlock_key(key) && !(m & KMOD_NUM)) mods ^= pc::MOD_SHIFT;
  return mods;
}

void sdl_key_event(const SDL_Event& e, SdlKeyState* st) {
  switch (e.type) {
    case SDL_KEYDOWN: key_down(e.key, st); break;
    case SDL_TEXTINPUT: text_input(e.text.text, st); break;
    case SDL_KEYUP: key_up(e.key, st); break;
    default: break;
  }
}

}  // namespace gfx
