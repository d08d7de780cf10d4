// The 8x8 character set of the video BIOS (INT 10h AX=1130h BH=03h): 256 glyphs in
// code page 866 order, 8 bytes each, top row first, most significant bit leftmost.
//
// Taken from the console font Cyr_a8x8 of the Debian package console-data (PSF1 or
// PSF2, plain or gzip'd); the path comes from the platform settings (font = ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

constexpr size_t FONT8X8_BYTES = 256 * 8;

enum Font8x8Result : int {
  FONT_OK = 0,
  FONT_NOT_PSF = -1,     // neither PSF1 nor PSF2
  FONT_NOT_8X8 = -2,     // glyphs of another size
  FONT_TRUNCATED = -3,   // shorter than its header says
  FONT_UNREADABLE = -4,  // missing file or broken compression
};

// Fills out with the glyph of every code page 866 byte. With a Unicode table in the
// font, each byte's screen character (cp866::glyph_unicode) picks its glyph; bytes the
// table lacks, and fonts without a table, take the glyph at their own position.
int font8x8_parse_psf(const uint8_t* data, size_t size, uint8_t out[FONT8X8_BYTES]);
// Reads a PSF file, gunzipping it when needed, and parses it.
int font8x8_load_file(const std::string& path, uint8_t out[FONT8X8_BYTES]);

// The table, loaded once from platform_config().fontPath; null when that failed.
const uint8_t* font8x8();
// Why the table could not be loaded, naming the file and the package; empty when it loaded.
const std::string& font8x8_error();
// Forgets the loaded table so the next font8x8() reads the settings' font again.
void font8x8_reset();

}  // namespace pc
