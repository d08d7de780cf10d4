// Code page 866: the byte encoding of every text the system shows, stores or prints.
//
// Texts are written in the sources as readable UTF-8 literals and become
// code page 866 bytes at compile time:
//     const char* t = "Нет Uвх"_cp;      // 7 bytes + NUL, as on the recorder PC
//     std::string_view v = "Время"_cpv;  // 5 bytes
// A character that code page 866 cannot hold does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp866 {

// Unicode of the bytes 80h..FFh.
inline constexpr char32_t HIGH[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
// Screen glyphs of the bytes 00h..1Fh (00h shows as a blank); 7Fh is GLYPH7F.
inline constexpr char32_t LOW_GLYPHS[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                            0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                            0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                            0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t GLYPH7F = 0x2302;

// Unicode of a byte as text: 00h..7Fh are ASCII.
char32_t to_unicode(uint8_t b);
// Unicode of a byte as a screen cell: 00h..1Fh and 7Fh are glyphs (☺ ► ↑ …).
char32_t glyph_unicode(uint8_t b);
// The byte for a code point, or -1. Accepts ASCII, the high half and the glyphs of 01h..1Fh, 7Fh.
int from_unicode(char32_t cp);

// Whole-string conversions at run time.
std::string to_utf8(std::string_view cp866Text);          // text: control bytes kept
std::string glyphs_to_utf8(std::string_view cp866Cells);  // screen: control bytes as glyphs
// UTF-8 to code page 866; unknown characters become '?'. Returns the count of replaced ones in *bad.
std::string from_utf8(std::string_view utf8, int* bad = nullptr);
// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t cp);

namespace detail {

consteval int byte_of(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (int i = 0; i < 128; ++i)
    if (HIGH[i] == cp) return 0x80 + i;
  for (int i = 1; i < 32; ++i)
    if (LOW_GLYPHS[i] == cp) return i;
  if (cp == 0x2302) return 0x7F;
  return -1;
}

template <std::size_t N>
struct Utf8Literal {
  char s[N]{};
  consteval Utf8Literal(const char (&a)[N]) {
    for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
  }
};

// Decodes one UTF-8 sequence at s[i]; returns its length, the code point in *cp.
consteval std::size_t decode(const char* s, std::size_t i, char32_t* cp) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  std::size_t len = (b >= 0xF0) ? 4 : (b >= 0xE0) ? 3 : 2;
  char32_t v = b & (0xFF >> (len + 1));
  for (std::size_t k = 1; k < len; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  *cp = v;
  return len;
}

template <std::size_t N>
consteval std::size_t cp866_length(const Utf8Literal<N>& lit) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < N;) {
    char32_t cp = 0;
    i += decode(lit.s, i, &cp);
    ++n;
  }
  return n;
}

template <Utf8Literal L>
struct Encoded {
  static constexpr std::size_t SIZE = cp866_length(L);
  static consteval std::array<char, SIZE + 1> make() {
    std::array<char, SIZE + 1> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < sizeof(L.s);) {
      char32_t cp = 0;
      i += decode(L.s, i, &cp);
      int b = byte_of(cp);
      if (b < 0) throw "character not in code page 866";  // stops compilation
      out[o++] = static_cast<char>(b);
    }
    out[o] = '\0';
    return out;
  }
  static constexpr std::array<char, SIZE + 1> BYTES = make();
};

}  // namespace detail

namespace literals {
template <detail::Utf8Literal L>
consteval const char* operator""_cp() {
  return detail::Encoded<L>::BYTES.data();
}
template <detail::Utf8Literal L>
consteval std::string_view operator""_cpv() {
  return std::string_view(detail::Encoded<L>::BYTES.data(), detail::Encoded<L>::SIZE);
}
}  // namespace literals

}  // namespace cp866

using namespace cp866::literals;
