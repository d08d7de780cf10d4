/*
 * Converts between code page 866 bytes, Unicode code points and UTF-8 at run time. The string
 * functions go one character at a time through the single-character lookups, which search or index
 * the header's tables.
 */
#include "pc/cp866.h"

namespace cp866 {

char32_t to_unicode(uint8_t b) { return b < 0x80 ? char32_t(b) : HIGH[b - 0x80]; }

char32_t glyph_unicode(uint8_t b) {
  if (b < 0x20) return LOW_GLYPHS[b];
  if (b == 0x7F) return GLYPH7F;
  return to_unicode(b);
}

int from_unicode(char32_t cp) {
  if (cp < 0x80) return int(cp);
  // Small linear tables; callers convert short texts (keys, command lines).
  for (int i = 0; i < 128; ++i)
    if (HIGH[i] == cp) return 0x80 + i;
  // Starts at 1 because the glyph of byte 0 is a blank, which the ASCII test already returned as
  // 20h.
  for (int i = 1; i < 32; ++i)
    if (LOW_GLYPHS[i] == cp) return i;
  if (cp == GLYPH7F) return 0x7F;
  return -1;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string to_utf8(std::string_view t) {
  std::string out;
  out.reserve(t.size() * 2);
  for (unsigned char b : t) append_utf8(out, to_unicode(b));
  return out;
}

std::string glyphs_to_utf8(std::string_view t) {
  std::string out;
  // Three bytes per cell is the upper bound, since the table entries all lie below 10000h.
  out.reserve(t.size() * 3);
  for (unsigned char b : t) append_utf8(out, glyph_unicode(b));
  return out;
}

std::string from_utf8(std::string_view s, int* bad) {
  std::string out;
  int replaced = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + len > s.size()) len = 1;
    char32_t cp = b;
    if (len > 1) {
      // Keeps the payload bits of the lead byte: for D0h 9Dh that is 10h, which shifted and joined
      // with 1Dh makes 41Dh, byte 8Dh.
      cp = b & (0xFF >> (len + 1));
      for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    } else if (b >= 0x80) {
      // A stray continuation byte or a sequence cut off by the end of the text: FFFDh is in no
      // table, so it becomes '?' and is counted.
      cp = 0xFFFD;
    }
    int c = cp < 0x80 ? int(cp) : from_unicode(cp);
    if (c < 0) {
      c = '?';
      ++replaced;
    }
    out += char(c);
    i += len;
  }
  if (bad) *bad = replaced;
  return out;
}

}  // namespace cp866
