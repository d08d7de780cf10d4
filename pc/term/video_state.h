// The text video memory and the video BIOS state behind bios::video_*.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc::term {

enum class CursorShape : uint8_t { Hidden, Underline, Block };

struct VideoState {
  int rows = 25;
  int columns = 80;
  std::vector<uint16_t> cells;  // rows x columns, character | attribute << 8
  uint8_t cursorRow = 0, cursorCol = 0;
  uint8_t cursorStart = 6, cursorEnd = 7;  // scan lines as set by AH=01h
  bool blink = true;                       // attribute bit 7 blinks (else bright background)
  bool monochrome = false;                 // mode 7 adapter (MDA)
  int bells = 0;
  std::string console;   // bytes written through video_write_stdout_char
  uint32_t changes = 0;  // bumped by services that change the picture or cursor
};

VideoState& video();
// Blank screen (blanks in 07h), cursor home with the underline shape, blink on.
void video_reset(int rows, int columns, bool monochrome);

// The shape the start and end scan lines give: hidden when start has bit 5 set or
// lies below end; a cursor of four or more lines is a block.
CursorShape cursor_shape(uint8_t start, uint8_t end);

// Scrolls the inclusive rectangle up or down by n lines (0 or more than its height clears it)
// and fills the freed lines with blanks in attr. Coordinates past the screen are clipped.
void video_scroll_cells(VideoState& v, bool up, int n, uint8_t attr, int top, int left, int bottom, int right);

}  // namespace pc::term
