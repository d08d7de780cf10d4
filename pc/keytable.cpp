#include "pc/keytable.h"

#include <cstddef>

namespace pc {
namespace {

// In PhysKey order. Values as the AT BIOS returns them from INT 16h AH=00h;
// combinations it has no word for are 0.
constexpr KeyWords TABLE[] = {
    {0, 0, 0, 0},                      // None
    {0x011B, 0x011B, 0x011B, 0},       // Esc
    {0x0231, 0x0221, 0, 0x7800},       // 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},  // 2 @
    {0x0433, 0x0423, 0, 0x7A00},       // 3 #
    {0x0534, 0x0524, 0, 0x7B00},       // 4 $
    {0x0635, 0x0625, 0, 0x7C00},       // 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},  // 6 ^
    {0x0837, 0x0826, 0, 0x7E00},       // 7 &
    {0x0938, 0x092A, 0, 0x7F00},       // 8 *
    {0x0A39, 0x0A28, 0, 0x8000},       // 9 (
    {0x0B30, 0x0B29, 0, 0x8100},       // 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // - _
    {0x0D3D, 0x0D2B, 0, 0x8300},       // = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},  // Tab
    {0x1071, 0x1051, 0x1011, 0x1000},  // Q
    {0x1177, 0x1157, 0x1117, 0x1100},  // W
    {0x1265, 0x1245, 0x1205, 0x1200},  // E
    {0x1372, 0x1352, 0x1312, 0x1300},  // R
    {0x1474, 0x1454, 0x1414, 0x1400},  // T
    {0x1579, 0x1559, 0x1519, 0x1500},  // Y
    {0x1675, 0x1655, 0x1615, 0x1600},  // U
    {0x1769, 0x1749, 0x1709, 0x1700},  // I
    {0x186F, 0x184F, 0x180F, 0x1800},  // O
    {0x1970, 0x1950, 0x1910, 0x1900},  // P
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // Enter
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},  // A
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},  // S
    {0x2064, 0x2044, 0x2004, 0x2000},  // D
    {0x2166, 0x2146, 0x2106, 0x2100},  // F
    {0x2267, 0x2247, 0x2207, 0x2200},  // G
    {0x2368, 0x2348, 0x2308, 0x2300},  // H
    {0x246A, 0x244A, 0x240A, 0x2400},  // J
    {0x256B, 0x254B, 0x250B, 0x2500},  // K
    {0x266C, 0x264C, 0x260C, 0x2600},  // L
    {0x273B, 0x273A, 0, 0x2700},       // ; :
    {0x2827, 0x2822, 0, 0x2800},       // ' "
    {0x2960, 0x297E, 0, 0x2900},       // ` ~
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},  // \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // Z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},  // X
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},  // C
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},  // V
    {0x3062, 0x3042, 0x3002, 0x3000},  // B
    {0x316E, 0x314E, 0x310E, 0x3100},  // N
    {0x326D, 0x324D, 0x320D, 0x3200},  // M
    {0x332C, 0x333C, 0, 0x3300},       // , <
    {0x342E, 0x343E, 0, 0x3400},       // . >
    {0x352F, 0x353F, 0, 0x3500},       // / ?
    {0x3920, 0x3920, 0x3920, 0x3920},  // Space
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
    {0x5200, 0x5200, 0x9200, 0xA200},  // Insert
    {0x5300, 0x5300, 0x9300, 0xA300},  // Delete
    {0x4700, 0x4700, 0x7700, 0x9700},  // Home
    {0x4F00, 0x4F00, 0x7500, 0x9F00},  // End
    {0x4900, 0x4900, 0x8400, 0x9900},  // PageUp
    {0x5100, 0x5100, 0x7600, 0xA100},  // PageDown
    {0x4800, 0x4800, 0x8D00, 0x9800},  // Up
    {0x5000, 0x5000, 0x9100, 0xA000},  // Down
    {0x4B00, 0x4B00, 0x7300, 0x9B00},  // Left
    {0x4D00, 0x4D00, 0x7400, 0x9D00},  // Right
    // Keypad with NumLock on: Shift gives the cursor key, Ctrl its Ctrl word.
    {0x5230, 0x5200, 0x9200, 0},       // Kp0
    {0x4F31, 0x4F00, 0x7500, 0},       // Kp1
    {0x5032, 0x5000, 0x9100, 0},       // Kp2
    {0x5133, 0x5100, 0x7600, 0},       // Kp3
    {0x4B34, 0x4B00, 0x7300, 0},       // Kp4
    {0x4C35, 0x4C00, 0x8F00, 0},       // Kp5
    {0x4D36, 0x4D00, 0x7400, 0},       // Kp6
    {0x4737, 0x4700, 0x7700, 0},       // Kp7
    {0x4838, 0x4800, 0x8D00, 0},       // Kp8
    {0x4939, 0x4900, 0x8400, 0},       // Kp9
    {0x532E, 0x5300, 0x9300, 0},       // KpDecimal
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // KpPlus
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // KpMinus
    {0x372A, 0x372A, 0x9600, 0x3700},  // KpMultiply
    {0x352F, 0x352F, 0x9500, 0xA400},  // KpDivide
    {0x1C0D, 0x1C0D, 0x1C0A, 0xA600},  // KpEnter
};
// The table is indexed by the enum's value, so a new PhysKey needs its row at the same place. This
// check catches a missing or extra row, but not two rows in the wrong order.
static_assert(sizeof(TABLE) / sizeof(TABLE[0]) == static_cast<size_t>(PhysKey::Count));

// Characters 20h..7Eh: the key that types them and whether Shift is held.
struct CharKey {
  // PhysKey::None here means that no key types the character.
  PhysKey key;
  bool shift;
};

constexpr CharKey PRINTABLE[] = {
    {PhysKey::Space, false},  {PhysKey::Digit1, true},  {PhysKey::Apostrophe, true}, {PhysKey::Digit3, true},
    {PhysKey::Digit4, true},  {PhysKey::Digit5, true},  {PhysKey::Digit7, true},     {PhysKey::Apostrophe, false},
    {PhysKey::Digit9, true},  {PhysKey::Digit0, true},  {PhysKey::Digit8, true},     {PhysKey::Equals, true},
    {PhysKey::Comma, false},  {PhysKey::Minus, false},  {PhysKey::Period, false},    {PhysKey::Slash, false},
    {PhysKey::Digit0, false}, {PhysKey::Digit1, false}, {PhysKey::Digit2, false},    {PhysKey::Digit3, false},
    {PhysKey::Digit4, false}, {PhysKey::Digit5, false}, {PhysKey::Digit6, false},    {PhysKey::Digit7, false},
    {PhysKey::Digit8, false}, {PhysKey::Digit9, false}, {PhysKey::Semicolon, true},  {PhysKey::Semicolon, false},
    {PhysKey::Comma, true},   {PhysKey::Equals, false}, {PhysKey::Period, true},     {PhysKey::Slash, true},
    {PhysKey::Digit2, true},
};  // 20h..40h; letters, brackets and the rest follow in code

constexpr PhysKey LETTERS[26] = {PhysKey::A, PhysKey::B, PhysKey::C, PhysKey::D, PhysKey::E, PhysKey::F, PhysKey::G,
                                 PhysKey::H, PhysKey::I, PhysKey::J, PhysKey::K, PhysKey::L, PhysKey::M, PhysKey::N,
                                 PhysKey::O, PhysKey::P, PhysKey::Q, PhysKey::R, PhysKey::S, PhysKey::T, PhysKey::U,
                                 PhysKey::V, PhysKey::W, PhysKey::X, PhysKey::Y, PhysKey::Z};

// 5Bh..60h and 7Bh..7Eh.
constexpr CharKey PUNCT5B[] = {{PhysKey::LeftBracket, false},  {PhysKey::Backslash, false},
                               {PhysKey::RightBracket, false}, {PhysKey::Digit6, true},
                               {PhysKey::Minus, true},         {PhysKey::Grave, false}};
constexpr CharKey PUNCT7B[] = {
    {PhysKey::LeftBracket, true}, {PhysKey::Backslash, true}, {PhysKey::RightBracket, true}, {PhysKey::Grave, true}};

// ЙЦУКЕН: the Latin key under each Cyrillic capital А..Я (code page 866 80h..9Fh).
constexpr PhysKey RUSSIAN[32] = {PhysKey::F, PhysKey::Comma,       PhysKey::D,
                                 PhysKey::U,  // А Б В Г
                                 PhysKey::L, PhysKey::T,           PhysKey::Semicolon,
                                 PhysKey::P,  // Д Е Ж З
                                 PhysKey::B, PhysKey::Q,           PhysKey::R,
                                 PhysKey::K,  // И Й К Л
                                 PhysKey::V, PhysKey::Y,           PhysKey::J,
                                 PhysKey::G,  // М Н О П
                                 PhysKey::H, PhysKey::C,           PhysKey::N,
                                 PhysKey::E,  // Р С Т У
                                 PhysKey::A, PhysKey::LeftBracket, PhysKey::W,
                                 PhysKey::X,  // Ф Х Ц Ч
                                 PhysKey::I, PhysKey::O,           PhysKey::RightBracket,
                                 PhysKey::S,  // Ш Щ Ъ Ы
                                 PhysKey::M, PhysKey::Apostrophe,  PhysKey::Period,
                                 PhysKey::Z};  // Ь Э Ю Я

}  // namespace

// The reference points into the constant table, so it stays valid for the whole program.
const KeyWords& key_words(PhysKey key) {
  auto i = static_cast<size_t>(key);
  // A value outside the enum is treated as None, whose row is all zeros, so callers get the word 0
  // and the scan code 0 instead of a read past the table.
  if (i >= static_cast<size_t>(PhysKey::Count)) i = 0;
  return TABLE[i];
}

uint16_t key_word(PhysKey key, unsigned mods) {
  const KeyWords& w = key_words(key);
  // The order of the tests decides between modifiers held together: Alt wins over Ctrl, and Ctrl
  // over Shift. Ctrl+Shift+F1 thus gives 5E00h, the Ctrl word. The result is 0 where the table has
  // no word for the combination, as for Ctrl+1.
  if (mods & MOD_ALT) return w.alt;
  if (mods & MOD_CTRL) return w.ctrl;
  if (mods & MOD_SHIFT) return w.shift;
  return w.normal;
}

// Uses the plain word even where other columns carry another code: F1 gives 3Bh, although its
// Shift word is 5400h. PhysKey::None gives 0.
uint8_t key_scan(PhysKey key) { return static_cast<uint8_t>(key_words(key).normal >> 8); }

// Finds the US layout key for an ASCII character. Codes that match no branch, such as 03h or 7Fh,
// return PhysKey::None with shift false; shifted may be null when the caller needs only the key.
PhysKey key_for_ascii(uint8_t c, bool* shifted) {
  CharKey k{PhysKey::None, false};
  if (c >= 0x20 && c <= 0x40) {
    // The bounds just tested match the size of the table, 20h to 40h; widening them would need
    // more entries.
    k = PRINTABLE[c - 0x20];
  } else if (c >= 'A' && c <= 'Z') {
    k = {LETTERS[c - 'A'], true};
  } else if (c >= 'a' && c <= 'z') {
    k = {LETTERS[c - 'a'], false};
  } else if (c >= 0x5B && c <= 0x60) {
    // For example '_' is 5Fh, entry 4: the minus key with Shift.
    k = PUNCT5B[c - 0x5B];
  } else if (c >= 0x7B && c <= 0x7E) {
    k = PUNCT7B[c - 0x7B];
  } else if (c == 0x08) {
    // These four control codes have keys of their own. Because they are found here, char_key_word
    // gives 08h the scan code of Backspace and not that of Ctrl+H.
    k = {PhysKey::Backspace, false};
  } else if (c == 0x09) {
    k = {PhysKey::Tab, false};
  } else if (c == 0x0D) {
    k = {PhysKey::Enter, false};
  } else if (c == 0x1B) {
    k = {PhysKey::Esc, false};
  }
  if (shifted) *shifted = k.shift;
  return k.key;
}

// Takes a code page 866 byte. The capitals are one run of 32, but the small letters are split into
// two runs of 16 with other characters between them, hence the separate branches. Bytes that are
// not Russian letters, such as B0h, return PhysKey::None.
PhysKey key_for_cyrillic(uint8_t b, bool* shifted) {
  PhysKey key = PhysKey::None;
  bool shift = false;
  if (b >= 0x80 && b <= 0x9F) {  // А..Я
    // Ж is 86h, entry 6, the semicolon key; the table lists capitals, and the small letters reuse
    // it with shift left false.
    key = RUSSIAN[b - 0x80];
    shift = true;
  } else if (b >= 0xA0 && b <= 0xAF) {  // а..п
    // The first half of the small letters: ж is A6h, entry 6 again.
    key = RUSSIAN[b - 0xA0];
  } else if (b >= 0xE0 && b <= 0xEF) {  // р..я
    // The second half continues at entry 16: р is E0h and gives PhysKey::H, as its capital at 90h
    // does.
    key = RUSSIAN[b - 0xE0 + 16];
  } else if (b == 0xF0 || b == 0xF1) {  // Ё ё
    // Ё and ё lie outside the alphabetical runs and so have no entry in RUSSIAN.
    key = PhysKey::Grave;
    shift = b == 0xF0;
  }
  if (shifted) *shifted = shift;
  return key;
}

// Builds the word for a character that came without a key press of its own. The low byte is always
// c itself, so the word is 0 only for c = 0; a character with no key gets scan code 0, as B0h
// gives 00B0h.
uint16_t char_key_word(uint8_t c) {
  // Shift is not asked for, since it changes only the character, which is known: 'a' gives 1E61h
  // and 'A' 1E41h, both with the scan code of the A key.
  PhysKey key = c < 0x80 ? key_for_ascii(c, nullptr) : key_for_cyrillic(c, nullptr);
  // Only codes that key_for_ascii left without a key get here: 03h becomes the C key and the word
  // 2E03h, the same as the Ctrl column of the table, while 0Dh stays Enter, 1C0Dh.
  if (key == PhysKey::None && c >= 0x01 && c <= 0x1A) key = LETTERS[c - 1];  // Ctrl+letter
  return static_cast<uint16_t>(key_scan(key) << 8 | c);
}

}  // namespace pc
