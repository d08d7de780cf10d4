/*
 * Checks the mapping from a physical key and modifier mask to a 16-bit key word, and the lookups
 * that lead from a typed byte to such a word or to its key. Tables of expected values drive two of
 * the tests, so a new case is one more row. The others cover the edges: keys without a word,
 * values past the enum, and the shift flag.
 */
#include "pc/keytable.h"

#include <gtest/gtest.h>

namespace {

using pc::PhysKey;

struct KeyCase {
  // The word holds the character in its low byte and a key code in its high byte: A is 0x1E61
  // alone, 0x1E41 with Shift and 0x1E01 with Ctrl. Keys without a character have a zero low byte,
  // and there a modifier can change the high byte instead: Left is 0x4B00 alone, 0x7300 with Ctrl.
  PhysKey key;
  unsigned mods;
  uint16_t word;
};

// The words the programs compare against.
const KeyCase KEYS[] = {
    {PhysKey::Esc, pc::MOD_NONE, 0x011B},
    {PhysKey::Enter, pc::MOD_NONE, 0x1C0D},
    {PhysKey::Backspace, pc::MOD_NONE, 0x0E08},
    {PhysKey::Space, pc::MOD_NONE, 0x3920},
    {PhysKey::Tab, pc::MOD_NONE, 0x0F09},
    {PhysKey::Tab, pc::MOD_SHIFT, 0x0F00},
    {PhysKey::F1, pc::MOD_NONE, 0x3B00},
    {PhysKey::F4, pc::MOD_NONE, 0x3E00},
    {PhysKey::X, pc::MOD_ALT, 0x2D00},
    {PhysKey::Home, pc::MOD_NONE, 0x4700},
    {PhysKey::Up, pc::MOD_NONE, 0x4800},
    {PhysKey::PageUp, pc::MOD_NONE, 0x4900},
    {PhysKey::Left, pc::MOD_NONE, 0x4B00},
    {PhysKey::Right, pc::MOD_NONE, 0x4D00},
    {PhysKey::End, pc::MOD_NONE, 0x4F00},
    {PhysKey::Down, pc::MOD_NONE, 0x5000},
    {PhysKey::PageDown, pc::MOD_NONE, 0x5100},
    {PhysKey::Insert, pc::MOD_NONE, 0x5200},
    {PhysKey::Delete, pc::MOD_NONE, 0x5300},
    {PhysKey::Left, pc::MOD_CTRL, 0x7300},
    {PhysKey::Right, pc::MOD_CTRL, 0x7400},
    {PhysKey::End, pc::MOD_CTRL, 0x7500},
    {PhysKey::PageDown, pc::MOD_CTRL, 0x7600},
    {PhysKey::Home, pc::MOD_CTRL, 0x7700},
    {PhysKey::PageUp, pc::MOD_CTRL, 0x8400},
    {PhysKey::Kp7, pc::MOD_NONE, 0x4737},
    {PhysKey::Kp8, pc::MOD_NONE, 0x4838},
    {PhysKey::Kp0, pc::MOD_NONE, 0x5230},
    {PhysKey::KpDecimal, pc::MOD_NONE, 0x532E},
    {PhysKey::Digit1, pc::MOD_NONE, 0x0231},
    {PhysKey::Digit0, pc::MOD_NONE, 0x0B30},
    {PhysKey::A, pc::MOD_NONE, 0x1E61},
    {PhysKey::A, pc::MOD_SHIFT, 0x1E41},
    {PhysKey::A, pc::MOD_CTRL, 0x1E01},
    {PhysKey::Z, pc::MOD_ALT, 0x2C00},
    {PhysKey::M, pc::MOD_CTRL, 0x320D},
    {PhysKey::X, pc::MOD_ALT | pc::MOD_CTRL, 0x2D00},  // Alt wins
    // The graph program's keys.
    {PhysKey::Up, pc::MOD_CTRL, 0x8D00},
    {PhysKey::Down, pc::MOD_CTRL, 0x9100},
    {PhysKey::Right, pc::MOD_ALT, 0x9D00},
    {PhysKey::Left, pc::MOD_ALT, 0x9B00},
    {PhysKey::Up, pc::MOD_ALT, 0x9800},
    {PhysKey::Down, pc::MOD_ALT, 0xA000},
    {PhysKey::KpPlus, pc::MOD_CTRL, 0x9000},
    {PhysKey::KpMinus, pc::MOD_CTRL, 0x8E00},
    {PhysKey::KpPlus, pc::MOD_NONE, 0x4E2B},
    {PhysKey::KpMinus, pc::MOD_NONE, 0x4A2D},
    {PhysKey::R, pc::MOD_ALT, 0x1300},
    {PhysKey::L, pc::MOD_ALT, 0x2600},
    {PhysKey::U, pc::MOD_ALT, 0x1600},
    {PhysKey::D, pc::MOD_ALT, 0x2000},
    {PhysKey::U, pc::MOD_CTRL, 0x1615},
    {PhysKey::D, pc::MOD_CTRL, 0x2004},
    {PhysKey::P, pc::MOD_CTRL, 0x1910},
    {PhysKey::Equals, pc::MOD_SHIFT, 0x0D2B},
    {PhysKey::Minus, pc::MOD_NONE, 0x0C2D},
};

TEST(KeyTable, WordsOfTheKeysTheProgramsUse) {
  for (const auto& c : KEYS)
    EXPECT_EQ(pc::key_word(c.key, c.mods), c.word) << "key " << int(c.key) << " mods " << c.mods;
}

TEST(KeyTable, EveryKeyGivesAWordAloneAndNoneGivesNothing) {
  // Starting at 1 skips None, so a key added before Count without an unmodified word fails here.
  for (int k = 1; k < int(PhysKey::Count); ++k) EXPECT_NE(pc::key_words(PhysKey(k)).normal, 0) << k;
  EXPECT_EQ(pc::key_words(PhysKey::None).normal, 0);
  // A number outside the enum must give an empty entry, not an index past the table.
  EXPECT_EQ(pc::key_words(PhysKey(200)).normal, 0);
}

struct CharCase {
  // A byte of the 8-bit character set, not Unicode: й is 0xA9 here.
  uint8_t c;
  uint16_t word;
};

TEST(KeyTable, CharactersTypedGiveTheirKeysWord) {
  // The low byte is the typed byte itself, so й on the Q key gives 0x10A9. Control bytes with a
  // key of their own take that key: 0x0D gives Enter's 0x1C0D, not the 0x320D of Ctrl+M in KEYS.
  const CharCase cases[] = {
      {'a', 0x1E61},  {'A', 0x1E41},  {'z', 0x2C7A},  {'7', 0x0837},  {'0', 0x0B30},  {' ', 0x3920},
      {'!', 0x0221},  {'@', 0x0340},  {'.', 0x342E},  {':', 0x273A},  {'~', 0x297E},  {'_', 0x0C5F},
      {'{', 0x1A7B},  {'`', 0x2960},  {'"', 0x2822},  {0x0D, 0x1C0D}, {0x1B, 0x011B}, {0x08, 0x0E08},
      {0x09, 0x0F09}, {0x01, 0x1E01}, {0x18, 0x2D18},  // Ctrl+A, Ctrl+X
      {0xA9, 0x10A9}, {0x89, 0x1089},                  // й Й on Q
      {0xE6, 0x11E6}, {0x80, 0x2180},                  // ц on W, А on F
      {0x9E, 0x349E}, {0xF1, 0x29F1}, {0xEF, 0x2CEF},  // Ю on '.', ё on '`', я on Z
      {0xB3, 0x00B3},                                  // box drawing has no key
  };
  for (const auto& c : cases) EXPECT_EQ(pc::char_key_word(c.c), c.word) << std::hex << int(c.c);
}

TEST(KeyTable, ShiftedFlagOfTypedCharacters) {
  // One variable serves all the calls, so 'q' after 'Q' shows that the flag is cleared as well as
  // set.
  bool shifted = false;
  EXPECT_EQ(pc::key_for_ascii('Q', &shifted), PhysKey::Q);
  EXPECT_TRUE(shifted);
  EXPECT_EQ(pc::key_for_ascii('q', &shifted), PhysKey::Q);
  EXPECT_FALSE(shifted);
  EXPECT_EQ(pc::key_for_cyrillic(0x9F, &shifted), PhysKey::Z);  // Я
  EXPECT_TRUE(shifted);
  EXPECT_EQ(pc::key_for_ascii(0x7F, &shifted), PhysKey::None);
  EXPECT_EQ(pc::key_for_cyrillic('a', &shifted), PhysKey::None);
}

}  // namespace
