/*
 * Builds one string that clears the terminal and places three lines in its middle, with widths
 * counted in characters because a Cyrillic letter takes two bytes in UTF-8.
 */
#include "pc/term/too_small.h"

#include <algorithm>
#include <cstdio>

namespace pc::term {
namespace {

// Display width of UTF-8 text: one column per character.
int columns_of(const std::string& s) {
  // Continuation bytes (10xxxxxx) are skipped, so "Окно", eight bytes, counts as 4.
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

void append_too_small_message(int termRows, int termCols, int needRows, int needCols, std::string* out) {
  char size[96];
  std::snprintf(size, sizeof size, "%d × %d (сейчас %d × %d)", needCols, needRows, termCols, termRows);
  const std::string lines[] = {
      "Окно терминала слишком мало.",
      std::string("Нужно не меньше ") + size + ".",
      "Terminal too small: enlarge the window.",
  };
  *out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  // With 24 rows top is 11, so the lines land on rows 12 to 14; one row gives -1, raised to 0.
  const int top = std::max(0, termRows / 2 - 1);
  for (int i = 0; i < 3 && top + i < termRows; ++i) {
    const int left = std::max(0, (termCols - columns_of(lines[i])) / 2);
    *out += "\x1b[" + std::to_string(top + i + 1) + ";" + std::to_string(left + 1) + "H";
    // Cut at the terminal's width so nothing wraps.
    int cols = 0;
    for (size_t k = 0; k < lines[i].size(); ++k) {
      const unsigned char c = static_cast<unsigned char>(lines[i][k]);
      // The break can only fall on a first byte, so a character is never cut in half.
      if ((c & 0xC0) != 0x80 && ++cols > termCols - left) break;
      *out += lines[i][k];
    }
  }
}

}  // namespace pc::term
