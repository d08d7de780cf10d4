// The mouse driver model behind INT 33h: pointer position in virtual pixels (8 per
// text cell), ranges, the show counter, and press/release counts per button.
// Back ends feed it with mouse_feed_*; programs read it through mouse::*.
#pragma once

#include <cstdint>

namespace pc::term {

struct MouseState {
  static constexpr int BUTTONS = 3;
  bool present = true;
  int buttons = 2;       // reported by reset
  int showCounter = -1;  // pointer shown while 0 (reset leaves it hidden)
  int x = 0, y = 0;
  int minX = 0, maxX = 639, minY = 0, maxY = 199;
  uint8_t down = 0;  // bit per button held
  int releases[BUTTONS] = {};
  int releaseX[BUTTONS] = {}, releaseY[BUTTONS] = {};
};

MouseState& mouse_state();
// The driver as it is before reset: present or not, ranges for a screen of rows x columns.
void mouse_state_reset(bool present, int rows, int columns);

// From the back end: the pointer is now over text cell (row, col); a button went down or up.
void mouse_feed_move(int row, int col);
void mouse_feed_button(int button, bool down);

}  // namespace pc::term
