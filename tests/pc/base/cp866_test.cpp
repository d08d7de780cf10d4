/*
 * Checks the conversion between Unicode text and the single bytes of code page 866, for literals,
 * single bytes and characters the page lacks.
 */
#include "pc/cp866.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Cp866, LiteralsBecomeSingleBytes) {
  EXPECT_EQ("Время"_cpv, std::string_view("\x82\xE0\xA5\xAC\xEF"));
  EXPECT_EQ("Частота"_cpv.size(), 7u);
  EXPECT_EQ(std::strlen("Нет Uвх"_cp), 7u);
  EXPECT_EQ("═║░▒▓█"_cpv, std::string_view("\xCD\xBA\xB0\xB1\xB2\xDB"));
  EXPECT_EQ("Ёё№"_cpv, std::string_view("\xF0\xF1\xFC"));
}

TEST(Cp866, EveryByteRoundTripsThroughUnicode) {
  for (int b = 1; b < 256; ++b) {
    char32_t u = cp866::glyph_unicode(uint8_t(b));
    // Bytes below 20h and 7Fh are left out here, since their glyphs are for the screen and text
    // keeps control bytes.
    if (b >= 0x20 && b != 0x7F) { EXPECT_EQ(cp866::from_unicode(u), b) << b; }
    std::string one(1, char(b));
    if (b >= 0x80) { EXPECT_EQ(cp866::from_utf8(cp866::to_utf8(one)), one) << b; }
  }
}

TEST(Cp866, ScreenGlyphsOfControlBytes) {
  EXPECT_EQ(cp866::glyphs_to_utf8("\x01\x10\x11\x12\x18\x19\x1A\x1B"), "☺►◄↕↑↓→←");
  EXPECT_EQ(cp866::to_utf8("\x07"), "\x07");  // text keeps control bytes
}

TEST(Cp866, UnknownCharactersAreReplacedAndCounted) {
  int bad = 0;
  // The three UTF-8 bytes of the euro sign give one '?', so the count is of characters.
  EXPECT_EQ(cp866::from_utf8("a€б", &bad), "a?\xA1");
  EXPECT_EQ(bad, 1);
}
