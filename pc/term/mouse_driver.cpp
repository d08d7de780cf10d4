/*
 * Keeps one pointer state that back ends feed in text cells and programs read in virtual pixels.
 * The feed functions write position and buttons into it, and a release count stays there until
 * releases() collects it. Each change of position or range ends in clamp_pointer, except a reset,
 * which sets both afresh.
 */
#include "pc/term/mouse_driver.h"

#include <algorithm>

#include "pc/bios.h"
#include "pc/term/machine_backend.h"
#include "pc/term/video_state.h"

namespace pc::term {

MouseState& mouse_state() {
  static MouseState state;
  return state;
}

// Replaces the whole state, so release counts, held buttons and the show counter start over too.
// 25 rows by 80 columns give x 0..639 and y 0..199, with the pointer at 320, 100.
void mouse_state_reset(bool present, int rows, int columns) {
  MouseState& m = mouse_state();
  m = MouseState{};
  m.present = present;
  m.maxX = columns * 8 - 1;
  m.maxY = rows * 8 - 1;
  m.x = (m.maxX + 1) / 2;
  m.y = (m.maxY + 1) / 2;
}

namespace {

// std::clamp needs its low bound not above the high one; the inner max ensures that, and an
// inverted range puts the pointer on the minimum.
void clamp_pointer(MouseState& m) {
  m.x = std::clamp(m.x, m.minX, std::max(m.minX, m.maxX));
  m.y = std::clamp(m.y, m.minY, std::max(m.minY, m.maxY));
}

}  // namespace

void mouse_feed_move(int row, int col) {
  MouseState& m = mouse_state();
  m.x = col * 8;
  m.y = row * 8;
  clamp_pointer(m);
}

void mouse_feed_button(int button, bool down) {
  MouseState& m = mouse_state();
  if (button < 0 || button >= MouseState::BUTTONS) return;
  const uint8_t bit = static_cast<uint8_t>(1u << button);
  if (down) {
    // An up counts only if the button was held, so a repeated up changes nothing. The position
    // saved is the current one, so the move must be fed before the button.
    m.down |= bit;
  } else if (m.down & bit) {
    m.down &= static_cast<uint8_t>(~bit);
    ++m.releases[button];
    m.releaseX[button] = m.x;
    m.releaseY[button] = m.y;
  }
}

}  // namespace pc::term

namespace mouse {

using pc::term::mouse_state;

int reset(int* buttons) {
  auto& m = mouse_state();
  const auto& v = pc::term::video();
  if (!m.present) {
    if (buttons) *buttons = 0;
    return 0;
  }
  // Saved first, because mouse_state_reset overwrites the object m refers to.
  const bool present = m.present;
  const int count = m.buttons;
  pc::term::mouse_state_reset(present, v.rows, v.columns);
  m.buttons = count;
  if (buttons) *buttons = count;
  return -1;
}

void show() {
  auto& m = mouse_state();
  // Stops at 0, so surplus calls are not stored, while each hide() counts: two hides from 0 need
  // two shows.
  if (m.present && m.showCounter < 0) ++m.showCounter;
}

void hide() {
  auto& m = mouse_state();
  if (m.present) --m.showCounter;
}

void position(int* buttons, int* x, int* y) {
  auto& m = mouse_state();
  if (buttons) *buttons = m.down;
  if (x) *x = m.x;
  if (y) *y = m.y;
}

void set_position(int x, int y) {
  auto& m = mouse_state();
  m.x = x;
  m.y = y;
  pc::term::clamp_pointer(m);
}

int releases(int button, int* x, int* y) {
  // Takes in arrived input first, so a loop that only asks for releases still sees new clicks.
  pc::term::backend().poll_input(false);
  auto& m = mouse_state();
  if (button < 0 || button >= pc::term::MouseState::BUTTONS || !m.present) {
    if (x) *x = m.x;
    if (y) *y = m.y;
    return 0;
  }
  // Reading clears the count, so a release is reported once; the position is that of the latest
  // one.
  const int n = m.releases[button];
  m.releases[button] = 0;
  if (x) *x = m.releaseX[button];
  if (y) *y = m.releaseY[button];
  return n;
}

void set_x_range(int min, int max) {
  auto& m = mouse_state();
  m.minX = std::min(min, max);
  m.maxX = std::max(min, max);
  pc::term::clamp_pointer(m);
}

void set_y_range(int min, int max) {
  auto& m = mouse_state();
  m.minY = std::min(min, max);
  m.maxY = std::max(min, max);
  pc::term::clamp_pointer(m);
}

}  // namespace mouse
