#include "pc/term/key_decoder.h"

#include <termkey.h>

#include <cstdlib>
#include <cstring>

#include "pc/cp866.h"
#include "pc/keytable.h"

namespace pc::term {
namespace {

// With key_mouse in the terminfo entry libtermkey reads SGR reports as old-style
// three-byte reports and emits junk keys; its own CSI parser handles SGR correctly.
const char* drop_key_mouse(const char* name, const char* value, void*) {
  return std::strcmp(name, "key_mouse") == 0 ? nullptr : value;
}

struct SymKey {
  TermKeySym sym;
  PhysKey key;
};

constexpr SymKey SYM_KEYS[] = {
    {TERMKEY_SYM_BACKSPACE, PhysKey::Backspace},
    {TERMKEY_SYM_DEL, PhysKey::Backspace},
    {TERMKEY_SYM_TAB, PhysKey::Tab},
    {TERMKEY_SYM_ENTER, PhysKey::Enter},
    {TERMKEY_SYM_ESCAPE, PhysKey::Esc},
    {TERMKEY_SYM_SPACE, PhysKey::Space},
    {TERMKEY_SYM_UP, PhysKey::Up},
    {TERMKEY_SYM_DOWN, PhysKey::Down},
    {TERMKEY_SYM_LEFT, PhysKey::Left},
    {TERMKEY_SYM_RIGHT, PhysKey::Right},
    {TERMKEY_SYM_INSERT, PhysKey::Insert},
    {TERMKEY_SYM_DELETE, PhysKey::Delete},
    {TERMKEY_SYM_HOME, PhysKey::Home},
    {TERMKEY_SYM_END, PhysKey::End},
    {TERMKEY_SYM_PAGEUP, PhysKey::PageUp},
    {TERMKEY_SYM_PAGEDOWN, PhysKey::PageDown},
    // xterm's terminfo names CSI 1~ and CSI 4~ Find and Select: the keys in those places.
    {TERMKEY_SYM_FIND, PhysKey::Home},
    {TERMKEY_SYM_SELECT, PhysKey::End},
    {TERMKEY_SYM_KP0, PhysKey::Kp0},
    {TERMKEY_SYM_KP1, PhysKey::Kp1},
    {TERMKEY_SYM_KP2, PhysKey::Kp2},
    {TERMKEY_SYM_KP3, PhysKey::Kp3},
    {TERMKEY_SYM_KP4, PhysKey::Kp4},
    {TERMKEY_SYM_KP5, PhysKey::Kp5},
    {TERMKEY_SYM_KP6, PhysKey::Kp6},
    {TERMKEY_SYM_KP7, PhysKey::Kp7},
    {TERMKEY_SYM_KP8, PhysKey::Kp8},
    {TERMKEY_SYM_KP9, PhysKey::Kp9},
    {TERMKEY_SYM_KPENTER, PhysKey::KpEnter},
    {TERMKEY_SYM_KPPLUS, PhysKey::KpPlus},
    {TERMKEY_SYM_KPMINUS, PhysKey::KpMinus},
    {TERMKEY_SYM_KPMULT, PhysKey::KpMultiply},
    {TERMKEY_SYM_KPDIV, PhysKey::KpDivide},
    {TERMKEY_SYM_KPCOMMA, PhysKey::KpDecimal},
    {TERMKEY_SYM_KPPERIOD, PhysKey::KpDecimal},
    {TERMKEY_SYM_KPEQUALS, PhysKey::Equals},
};

constexpr PhysKey FUNCTION_KEYS[] = {PhysKey::F1, PhysKey::F2, PhysKey::F3, PhysKey::F4,  PhysKey::F5,  PhysKey::F6,
                                     PhysKey::F7, PhysKey::F8, PhysKey::F9, PhysKey::F10, PhysKey::F11, PhysKey::F12};

unsigned mods_of(const TermKeyKey& k) {
  unsigned m = 0;
  if (k.modifiers & TERMKEY_KEYMOD_SHIFT) m |= MOD_SHIFT;
  if (k.modifiers & TERMKEY_KEYMOD_CTRL) m |= MOD_CTRL;
  if (k.modifiers & TERMKEY_KEYMOD_ALT) m |= MOD_ALT;
  return m;
}

// Keys whose Alt word no program acts on. Terminals send Alt as an Esc before the key,
// and tmux turns an Esc followed within its escape-time by another key into that Alt key,
// so such an "Alt" is an Esc typed just before the key: both are delivered.
constexpr PhysKey NO_ALT_MEANING[] = {PhysKey::Esc, PhysKey::Enter, PhysKey::Tab, PhysKey::Backspace, PhysKey::Space};

bool esc_typed_before(PhysKey key, unsigned mods) {
  if (!(mods & MOD_ALT)) return false;
  for (PhysKey k : NO_ALT_MEANING)
    if (k == key) return true;
  return false;
}

// The word of a key; an Alt that means an Esc before it is taken off and noted in *escFirst.
uint16_t word_of(PhysKey key, unsigned mods, bool* escFirst) {
  if (esc_typed_before(key, mods)) {
    *escFirst = true;
    mods &= ~static_cast<unsigned>(MOD_ALT);
  }
  return key_word(key, mods);
}

// A typed character (libtermkey gives Ctrl+letter as the letter with Ctrl).
uint16_t unicode_word(const TermKeyKey& k, bool* suspend, bool* escFirst) {
  const char32_t cp = static_cast<char32_t>(k.code.codepoint);
  unsigned mods = mods_of(k) & ~MOD_SHIFT;
  if (cp < 0x80) {
    const uint8_t c = static_cast<uint8_t>(cp);
    PhysKey key = key_for_ascii(c, nullptr);
    if (key == PhysKey::None) return 0;
    // Esc then a control character arrives as Ctrl+Alt, which gives no word.
    if (esc_typed_before(key, mods) || mods == (MOD_CTRL | MOD_ALT)) {
      *escFirst = true;
      mods &= ~static_cast<unsigned>(MOD_ALT);
    }
    if (mods == MOD_CTRL && key == PhysKey::Z) {
      *suspend = true;
      return 0;
    }
    if (mods == 0) return char_key_word(c);
    // Terminals send 08h for Backspace too; the programs have no use for Ctrl+H.
    if (mods == MOD_CTRL && key == PhysKey::H) return key_word(PhysKey::Backspace, 0);
    // Alt and Ctrl act on the key, whatever its case.
    return key_word(key, mods);
  }
  const int b = cp866::from_unicode(cp);
  if (b < 0x80) return 0;  // not in code page 866, or a screen glyph nobody types
  if (mods == 0) return char_key_word(static_cast<uint8_t>(b));
  return key_word(key_for_cyrillic(static_cast<uint8_t>(b), nullptr), mods);
}

uint16_t keysym_word(const TermKeyKey& k, bool* escFirst) {
  // Keypad 5 with NumLock off: the word of its cursor-key side.
  if (k.code.sym == TERMKEY_SYM_BEGIN) return key_word(PhysKey::Kp5, MOD_SHIFT);
  for (const auto& s : SYM_KEYS)
    if (s.sym == k.code.sym) return word_of(s.key, mods_of(k), escFirst);
  return 0;
}

// CSI 1;m P..S: F1..F4 with modifiers, which libtermkey leaves undecoded.
uint16_t unknown_csi_word(TermKey* tk, const TermKeyKey& k) {
  long args[4];
  size_t nargs = 4;
  unsigned long cmd = 0;
  if (termkey_interpret_csi(tk, &k, args, &nargs, &cmd) != TERMKEY_RES_KEY) return 0;
  if (cmd < 'P' || cmd > 'S' || nargs < 2 || args[1] < 1) return 0;
  const long m = args[1] - 1;  // xterm: 1 Shift, 2 Alt, 4 Ctrl
  unsigned mods = 0;
  if (m & 1) mods |= MOD_SHIFT;
  if (m & 2) mods |= MOD_ALT;
  if (m & 4) mods |= MOD_CTRL;
  return key_word(FUNCTION_KEYS[cmd - 'P'], mods);
}

// terminfo numbers modified function keys on: F13-F24 Shift, F25-F36 Ctrl,
// F37-F48 Ctrl+Shift, F49-F60 Alt, F61-F72 Alt+Shift.
constexpr unsigned FUNCTION_GROUP_MODS[] = {MOD_NONE, MOD_SHIFT,          MOD_CTRL, MOD_CTRL | MOD_SHIFT,
                                            MOD_ALT,  MOD_ALT | MOD_SHIFT};

uint16_t function_word(const TermKeyKey& k) {
  const int n = k.code.number;
  if (n < 1 || n > 72) return 0;
  return key_word(FUNCTION_KEYS[(n - 1) % 12], mods_of(k) | FUNCTION_GROUP_MODS[(n - 1) / 12]);
}

// One key or mouse report from libtermkey as input events.
void take(TermKey* tk, TermKeyKey& key, std::vector<InputEvent>* out) {
  InputEvent e;
  bool suspend = false, escFirst = false;
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE: e.word = unicode_word(key, &suspend, &escFirst); break;
    case TERMKEY_TYPE_KEYSYM: e.word = keysym_word(key, &escFirst); break;
    case TERMKEY_TYPE_FUNCTION: e.word = function_word(key); break;
    case TERMKEY_TYPE_UNKNOWN_CSI: e.word = unknown_csi_word(tk, key); break;
    case TERMKEY_TYPE_MOUSE: {
      TermKeyMouseEvent ev;
      int button = 0, line = 0, col = 0;
      if (termkey_interpret_mouse(tk, &key, &ev, &button, &line, &col) != TERMKEY_RES_KEY) break;
      // libtermkey numbers buttons 1 left, 2 middle, 3 right; 4 and up are the wheel.
      static constexpr int DRIVER_BUTTON[] = {-1, 0, 2, 1};
      InputEvent m;
      m.kind = InputEvent::Kind::MouseMove;
      m.row = line - 1;  // reports count from 1
      m.col = col - 1;
      out->push_back(m);
      if (ev == TERMKEY_MOUSE_PRESS || ev == TERMKEY_MOUSE_RELEASE) {
        if (button >= 1 && button <= 3) {
          m.kind = ev == TERMKEY_MOUSE_PRESS ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
          m.button = DRIVER_BUTTON[button];
          out->push_back(m);
        } else if (ev == TERMKEY_MOUSE_RELEASE && button == 0) {
          // A release that does not say which button: every button is up.
          m.kind = InputEvent::Kind::MouseUp;
          for (int b = 0; b < 3; ++b) {
            m.button = b;
            out->push_back(m);
          }
        }
      }
      return;
    }
    default: break;  // unknown sequences, position and mode reports
  }
  if (escFirst) {
    InputEvent esc;
    esc.word = key_word(PhysKey::Esc, MOD_NONE);
    out->push_back(esc);
  }
  if (suspend) {
    e.kind = InputEvent::Kind::Suspend;
    out->push_back(e);
  } else if (e.word != 0) {
    out->push_back(e);
  }
}

}  // namespace

KeyDecoder::KeyDecoder(const char* term, int waitMs) : waitMs_(waitMs) {
  if (!term) term = std::getenv("TERM");
  if (!term || !*term) term = "xterm";
  tk_ = termkey_new_abstract(term, TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CTRLC | TERMKEY_FLAG_NOSTART);
  if (!tk_) return;
  termkey_hook_terminfo_getstr(tk_, drop_key_mouse, nullptr);
  termkey_set_canonflags(tk_, 0);
  if (!termkey_start(tk_)) {
    termkey_destroy(tk_);
    tk_ = nullptr;
  }
}

KeyDecoder::~KeyDecoder() {
  if (tk_) termkey_destroy(tk_);
}

void KeyDecoder::feed(const char* bytes, size_t n) {
  while (n > 0) {
    const size_t took = termkey_push_bytes(tk_, bytes, n);
    if (took == 0 || took == static_cast<size_t>(-1)) {
      // The buffer is full of something that never completes (pasted junk): settle it.
      drain(&ready_);
      if (termkey_push_bytes(tk_, bytes, 1) == 0) return;
      ++bytes;
      --n;
      continue;
    }
    bytes += took;
    n -= took;
  }
}

// libtermkey reads the C1 controls 80h..9Fh, raw or as U+0080..U+009F, as Ctrl+Alt keys,
// which come out as an Esc and a control key (9Ah: Esc and suspend). No terminal sends one
// for a key; they come from pasted junk, such as a continuation byte of broken UTF-8.
void KeyDecoder::drop_c1(const char* bytes, size_t n) {
  constexpr uint8_t LEAD_C2 = 0xC2, LAST_C1 = 0x9F;
  kept_.clear();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (leadC2Held_) {
      leadC2Held_ = false;
      if (b >= 0x80 && b <= LAST_C1) continue;
      kept_ += static_cast<char>(LEAD_C2);
      utf8Left_ = 1;
    }
    if ((b & 0xC0) == 0x80) {  // a continuation byte: kept inside a character only
      if (utf8Left_ > 0) --utf8Left_, kept_ += static_cast<char>(b);
      continue;
    }
    utf8Left_ = b >= 0xF8 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (b == LEAD_C2)
      leadC2Held_ = true;
    else
      kept_ += static_cast<char>(b);
  }
}

void KeyDecoder::push(const char* raw, size_t rawLen, uint64_t nowMs) {
  if (!tk_) return;
  drop_c1(raw, rawLen);
  const char* bytes = kept_.data();
  const size_t n = kept_.size();
  if (n == 0) return;
  // An Esc right before another Esc is a key of its own: the second one may start a
  // sequence, and libtermkey would read the pair as Alt+Esc or Alt+key and lose the Esc.
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    const bool escBefore = i == 0 ? lastByteEsc_ : bytes[i - 1] == '\x1b';
    if (bytes[i] != '\x1b' || !escBefore) continue;
    feed(bytes + start, i - start);
    drain(&ready_);
    start = i;
  }
  feed(bytes + start, n - start);
  lastByteEsc_ = bytes[n - 1] == '\x1b';
  lastPushMs_ = nowMs;
}

void KeyDecoder::drain(std::vector<InputEvent>* out) {
  for (;;) {
    TermKeyKey key;
    TermKeyResult r = termkey_getkey(tk_, &key);
    if (r == TERMKEY_RES_AGAIN) r = termkey_getkey_force(tk_, &key);
    if (r != TERMKEY_RES_KEY) return;
    take(tk_, key, out);
  }
}

void KeyDecoder::decode(uint64_t nowMs, std::vector<InputEvent>* out) {
  if (!tk_) return;
  out->insert(out->end(), ready_.begin(), ready_.end());
  ready_.clear();
  prefixWaiting_ = false;
  for (;;) {
    TermKeyKey key;
    TermKeyResult r = termkey_getkey(tk_, &key);
    if (r == TERMKEY_RES_AGAIN) {
      if (nowMs < lastPushMs_ + static_cast<uint64_t>(waitMs_)) {
        prefixWaiting_ = true;
        return;
      }
      r = termkey_getkey_force(tk_, &key);
    }
    if (r != TERMKEY_RES_KEY) return;
    take(tk_, key, out);
  }
}

int KeyDecoder::settle_in(uint64_t nowMs) const {
  if (!prefixWaiting_) return -1;
  const uint64_t due = lastPushMs_ + static_cast<uint64_t>(waitMs_);
  return nowMs >= due ? 0 : static_cast<int>(due - nowMs);
}

}  // namespace pc::term
