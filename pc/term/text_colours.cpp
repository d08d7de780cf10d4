/*
 * Turns a PC attribute byte into a terminal colour sequence in two steps: pen_of settles colours,
 * blink and underline for the chosen style, and append_sgr writes that pen as 24-bit or 16-colour
 * codes.
 */
#include "pc/term/text_colours.h"

namespace pc::term {
namespace {

// The VGA text palette.
constexpr uint32_t VGA_RGB[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void append_number(std::string* out, unsigned v) { *out += std::to_string(v); }

void append_rgb(std::string* out, unsigned selector, uint32_t rgb) {
  *out += ';';
  append_number(out, selector);
  *out += ";2;";
  append_number(out, rgb >> 16);
  *out += ';';
  append_number(out, (rgb >> 8) & 0xFF);
  *out += ';';
  append_number(out, rgb & 0xFF);
}

}  // namespace

// Swaps bits 0 and 2 and drops intensity: brown 6 (110b) becomes 3 (011b).
uint8_t ansi_of_vga(uint8_t c) { return static_cast<uint8_t>(((c & 1) << 2) | (c & 2) | ((c & 4) >> 2)); }

Pen pen_of(uint8_t attr, const TermStyle& style) {
  Pen p;
  p.blink = style.blink && (attr & 0x80);
  if (!style.monochrome) {
    p.fg = attr & 0x0F;
    // Attribute 9Eh is yellow on blue 1 and blinking, or on bright blue 9 when blink is off.
    p.bg = (attr >> 4) & (style.blink ? 0x07 : 0x0F);
    return p;
  }
  // MDA: 00h/08h/80h/88h invisible, x7h-x0h reverse, 01h underline, intensity white.
  const uint8_t fg = attr & 0x07, bg = (attr >> 4) & 0x07;
  if (bg == 7) {
    // A zero foreground is tested before intensity, so 78h stays black on grey like 70h.
    p.fg = fg == 0 ? 0 : (attr & 0x08) ? 15 : 7;
    p.bg = 7;
  } else if (fg == 0) {
    p.fg = 0;
    p.bg = 0;
  } else {
    p.fg = (attr & 0x08) ? 15 : 7;
    p.bg = 0;
    p.underline = fg == 1;
  }
  if (!style.blink && (attr & 0x80) && p.bg == 7) p.bg = 15;
  return p;
}

void append_sgr(const Pen& pen, bool truecolor, std::string* out) {
  *out += "\x1b[0";
  if (pen.blink) *out += ";5";
  if (pen.underline) *out += ";4";
  if (truecolor) {
    append_rgb(out, 38, VGA_RGB[pen.fg & 15]);
    append_rgb(out, 48, VGA_RGB[pen.bg & 15]);
  } else {
    *out += ';';
    // Intensity picks the bright range instead: foreground 12 gives 90 + 1 = 91.
    append_number(out, (pen.fg & 8 ? 90u : 30u) + ansi_of_vga(pen.fg));
    *out += ';';
    append_number(out, (pen.bg & 8 ? 100u : 40u) + ansi_of_vga(pen.bg));
  }
  *out += 'm';
}

}  // namespace pc::term
