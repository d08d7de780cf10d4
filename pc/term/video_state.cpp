/*
 * Holds the text screen, its cells and cursor in one static state that callers of video() share.
 * The first video() call fills the cells for the default size; video_reset puts a new state in its
 * place, so bells, console text and the change count start over too. The scroll changes the state
 * it is handed and counts one change.
 */
#include "pc/term/video_state.h"

#include <algorithm>

namespace pc::term {

VideoState& video() {
  static VideoState state;
  static bool initialised = false;
  if (!initialised) {
    initialised = true;
    state.cells.assign(static_cast<size_t>(state.rows * state.columns), 0x0720);
  }
  return state;
}

void video_reset(int rows, int columns, bool monochrome) {
  VideoState& v = video();
  v = VideoState{};
  v.rows = rows;
  v.columns = columns;
  v.monochrome = monochrome;
  v.cells.assign(static_cast<size_t>(rows * columns), 0x0720);
}

CursorShape cursor_shape(uint8_t start, uint8_t end) {
  if ((start & 0x20) || (start & 0x1F) > (end & 0x1F)) return CursorShape::Hidden;
  return (end & 0x1F) - (start & 0x1F) >= 3 ? CursorShape::Block : CursorShape::Underline;
}

void video_scroll_cells(VideoState& v, bool up, int n, uint8_t attr, int top, int left, int bottom, int right) {
  bottom = std::min(bottom, v.rows - 1);
  right = std::min(right, v.columns - 1);
  if (top < 0 || left < 0 || top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // From here n lies in 1..height. When it equals the height the copy loops run zero times and the
  // fill blanks the whole rectangle.
  if (n <= 0 || n > height) n = height;
  const uint16_t blank = static_cast<uint16_t>(attr << 8 | 0x20);
  auto row = [&](int r) { return v.cells.begin() + r * v.columns; };
  if (up) {
    // Goes from the top down so that a source row is read before it is overwritten; scrolling down
    // runs the other way for the same reason.
    for (int r = top; r + n <= bottom; ++r) std::copy(row(r + n) + left, row(r + n) + right + 1, row(r) + left);
    for (int r = bottom - n + 1; r <= bottom; ++r) std::fill(row(r) + left, row(r) + right + 1, blank);
  } else {
    for (int r = bottom; r - n >= top; --r) std::copy(row(r - n) + left, row(r - n) + right + 1, row(r) + left);
    for (int r = top; r < top + n; ++r) std::fill(row(r) + left, row(r) + right + 1, blank);
  }
  ++v.changes;
}

}  // namespace pc::term
