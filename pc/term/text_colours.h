// PC text attributes as terminal colours (SGR).
//
// Attribute bits: 0-2 foreground blue, green, red; 3 intensity; 4-6 background; 7 blink,
// or bright background when blinking is switched off. ANSI colour numbers run red,
// green, blue, so CGA blue (1) is ANSI 4.
#pragma once

#include <cstdint>
#include <string>

namespace pc::term {

struct TermStyle {
  bool truecolor = false;   // 24-bit colours (COLORTERM=truecolor/24bit)
  bool blink = true;        // bit 7 blinks, else it brightens the background
  bool monochrome = false;  // an MDA: grey, white, underline, reverse
  bool operator==(const TermStyle&) const = default;
};

struct Pen {
  uint8_t fg = 7, bg = 0;  // VGA colours 0..15
  bool blink = false;
  bool underline = false;
  bool operator==(const Pen&) const = default;
};

Pen pen_of(uint8_t attr, const TermStyle& style);
// ANSI colour number (0..7) of the low three bits of a VGA colour.
uint8_t ansi_of_vga(uint8_t vgaColour);
// Appends "CSI 0;...m" that sets the pen from scratch.
void append_sgr(const Pen& pen, bool truecolor, std::string* out);

}  // namespace pc::term
