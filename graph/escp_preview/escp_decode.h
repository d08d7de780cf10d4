// Turns an ESC/P byte stream of a 9-pin printer back into pages of dots, so a
// print-out can be looked at (and compared) without the printer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct EscpPage {
  int width = 0;                 // dot columns the head went over (60 per inch in single density)
  int height = 0;                // dot rows the paper moved (72 per inch)
  std::vector<uint8_t> strikes;  // times each dot was struck, row by row
  int at(int x, int y) const { return x < width && y < height ? strikes[size_t(y) * width + x] : 0; }
};

enum : int { ESCP_OK = 0, ESCP_TRUNCATED = -1 };

// Decodes line spacing (ESC 3 n, ESC 2), bit images (ESC K/L/Y/Z/*), CR, LF, FF and
// reset (ESC @); other bytes are skipped. One page per form feed (a last page without one
// counts too). ESCP_TRUNCATED when the stream ends inside a command.
int escp_decode(const uint8_t* data, size_t n, std::vector<EscpPage>* pages);
