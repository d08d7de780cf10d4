/*
 * Reads an 8x8 console font in PSF1 or PSF2 form, gzipped or plain, and puts its glyphs in code
 * page 866 order, 8 bytes for each of the 256 character codes. The file is unpacked into memory,
 * its header checked, and its Unicode table, if it has one, used to find the glyph for each code.
 * font8x8 does this once for the font named in the settings and keeps the table or the error text;
 * a failure is kept too, until font8x8_reset.
 */
#include "pc/font8x8.h"

#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "pc/cp866.h"
#include "pc/platform_config.h"
#include "pc/small_file.h"

namespace pc {
namespace {

// 4 MiB, applied to the unpacked data as well, since a small gzip file can unpack to far more.
constexpr size_t FONT_FILE_MAX = size_t(1) << 22;

// Put together byte by byte, so neither the alignment of p nor the byte order of the host matters.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Glyph index of each code point the font's table names (first glyph wins).
struct UnicodeMap {
  std::vector<std::pair<char32_t, int>> entries;
  void add(char32_t cp, int glyph) { entries.emplace_back(cp, glyph); }
  int find(char32_t cp) const {
    for (const auto& e : entries)
      if (e.first == cp) return e.second;
    return -1;
  }
};

// PSF1 table: per glyph, 16-bit code points, FFFEh starts sequences (skipped), FFFFh ends.
void read_psf1_table(const uint8_t* p, size_t n, int glyphs, UnicodeMap* map) {
  int glyph = 0;
  bool inSequence = false;
  for (size_t i = 0; i + 1 < n && glyph < glyphs; i += 2) {
    const uint16_t v = static_cast<uint16_t>(p[i] | p[i + 1] << 8);
    // The end mark moves on to the next glyph even when this one named no character, which keeps
    // the count in step with the glyphs.
    if (v == 0xFFFF) {
      ++glyph;
      inSequence = false;
    } else if (v == 0xFFFE) {
      inSequence = true;
    } else if (!inSequence) {
      map->add(v, glyph);
    }
  }
}

// PSF2 table: per glyph, UTF-8 characters, FEh starts sequences (skipped), FFh ends.
void read_psf2_table(const uint8_t* p, size_t n, int glyphs, UnicodeMap* map) {
  int glyph = 0;
  bool inSequence = false;
  for (size_t i = 0; i < n && glyph < glyphs;) {
    const uint8_t b = p[i];
    if (b == 0xFF) {
      ++glyph;
      inSequence = false;
      ++i;
      continue;
    }
    if (b == 0xFE) {
      inSequence = true;
      ++i;
      continue;
    }
    size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A character cut off by the end of the data stops the reading; the entries found so far stay
    // in use.
    if (i + len > n) break;
    // The mask keeps the payload bits of the first byte. For D0 90 the length is 2, D0h & 1Fh is
    // 10h, and shifting by 6 and adding the low bits of 90h gives U+0410.
    char32_t cp = len == 1 ? b : char32_t(b & (0xFF >> (len + 1)));
    for (size_t k = 1; k < len; ++k) cp = cp << 6 | (p[i + k] & 0x3F);
    if (!inSequence) map->add(cp, glyph);
    i += len;
  }
}

struct FontState {
  bool tried = false;
  bool ok = false;
  uint8_t table[FONT8X8_BYTES] = {};
  std::string error;
};

FontState& font_state() {
  static FontState state;
  return state;
}

}  // namespace

// out is written only after all checks have passed, so a refused font leaves it as it was.
int font8x8_parse_psf(const uint8_t* d, size_t n, uint8_t out[FONT8X8_BYTES]) {
  int glyphs = 0, height = 0, width = 0;
  size_t glyphBytes = 0, offset = 0;
  bool hasTable = false, psf2 = false;
  if (n >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const uint8_t mode = d[2];
    glyphs = (mode & 0x01) ? 512 : 256;
    hasTable = (mode & 0x06) != 0;
    height = d[3];
    width = 8;
    glyphBytes = height;
    offset = 4;
  } else if (n >= 32 && le32(d) == 0x864AB572u) {
    psf2 = true;
    offset = le32(d + 8);
    hasTable = (le32(d + 12) & 1) != 0;
    glyphs = static_cast<int>(le32(d + 16));
    glyphBytes = le32(d + 20);
    height = static_cast<int>(le32(d + 24));
    width = static_cast<int>(le32(d + 28));
    // A count of 2^31 or more turns negative in the cast and is refused here. The upper limit
    // keeps the glyph size sum below small, and an offset under 32 would lie inside the header.
    if (glyphs < 0 || glyphs > 65536 || offset < 32) return FONT_NOT_PSF;
  } else {
    return FONT_NOT_PSF;
  }
  if (width != 8 || height != 8 || glyphBytes != 8) return FONT_NOT_8X8;
  const size_t glyphEnd = offset + static_cast<size_t>(glyphs) * glyphBytes;
  // At least 256 glyphs are needed because a code without a table entry uses the glyph of its own
  // number, up to 255.
  if (glyphEnd > n || glyphs < 256) return FONT_TRUNCATED;

  UnicodeMap map;
  if (hasTable) {
    if (psf2)
      read_psf2_table(d + glyphEnd, n - glyphEnd, glyphs, &map);
    else
      read_psf1_table(d + glyphEnd, n - glyphEnd, glyphs, &map);
  }
  for (int b = 0; b < 256; ++b) {
    // Code 80h is U+0410: if the table names it for glyph 5, that glyph goes to out[1024] to
    // out[1031]; if not, glyph 128 does.
    int g = map.find(cp866::glyph_unicode(static_cast<uint8_t>(b)));
    if (g < 0) g = b;
    std::memcpy(out + b * 8, d + offset + static_cast<size_t>(g) * glyphBytes, 8);
  }
  return FONT_OK;
}

int font8x8_load_file(const std::string& path, uint8_t out[FONT8X8_BYTES]) {
  // A FIFO or device named as the font must not stall the program; gzread passes files
  // that are not compressed through unchanged.
  int fd = small_file_open(path, FONT_FILE_MAX);
  if (fd < 0) return FONT_UNREADABLE;
  // From here on the descriptor belongs to f and gzclose closes it; only when gzdopen fails must
  // it be closed by hand.
  gzFile f = gzdopen(fd, "rb");
  if (!f) {
    close(fd);
    return FONT_UNREADABLE;
  }
  std::vector<uint8_t> data;
  uint8_t buf[4096];
  int got;
  while ((got = gzread(f, buf, sizeof buf)) > 0) {
    data.insert(data.end(), buf, buf + got);
    // got is still positive after this break, so it does not count as a read error and the parser
    // gets what was read.
    if (data.size() > FONT_FILE_MAX) break;  // no console font is this big
  }
  const bool broken = got < 0;
  gzclose(f);
  if (broken) return FONT_UNREADABLE;
  return font8x8_parse_psf(data.data(), data.size(), out);
}

const uint8_t* font8x8() {
  FontState& s = font_state();
  if (!s.tried) {
    s.tried = true;
    const std::string& path = platform_config().fontPath;
    const int r = font8x8_load_file(path, s.table);
    s.ok = r == FONT_OK;
    if (r == FONT_UNREADABLE)
      s.error = "8x8 font " + path +
                " cannot be read: install the Debian package console-data "
                "(or name another PSF font with font = in tirva.cfg)";
    else if (r != FONT_OK)
      s.error = "8x8 font " + path + " is not an 8x8 PSF font (expected Cyr_a8x8 of console-data)";
  }
  return s.ok ? s.table : nullptr;
}

const std::string& font8x8_error() {
  // Loading first makes the text right even when nobody has asked for the font yet; it is empty
  // when the font loaded.
  font8x8();
  return font_state().error;
}

// A pointer from font8x8 still points at the table, but the glyphs there are zeros until the next
// load.
void font8x8_reset() { font_state() = FontState{}; }

}  // namespace pc
