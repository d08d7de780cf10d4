// The mouse driver: pointer control, button releases as clicks, clicks tested on windows.
#include "pc/bios.h"
#include "textui/input.h"
#include "textui/screen.h"
#include "textui/textui_state.h"
#include "textui/window_internal.h"

namespace textui {

// Hiding nests through the shared depth: the outermost object hides the pointer and its destructor
// shows it again. MOUSE_HIDE clears shown but not visible, so the destructor still knows whether
// the pointer is wanted.
PointerHidden::PointerHidden() {
  if (g_tui.pointerHideDepth++ == 0 && g_tui.mouse.visible == 1) mouse_control(MOUSE_HIDE);
}

PointerHidden::~PointerHidden() {
  if (--g_tui.pointerHideDepth == 0 && g_tui.mouse.visible == 1) mouse_control(MOUSE_SHOW);
}

}  // namespace textui

namespace {

int mouse_init() {
  MouseState& m = g_tui.mouse;
  int buttons = 0;
  // The driver answers -1 when it is there; anything else means no mouse.
  if (mouse::reset(&buttons) != -1) {
    m.present = -1;
    return MOUSE_NO_DRIVER;
  }
  m.present = 1;
  m.buttons = buttons == 3 ? 3 : 2;
  m.visible = m.shown = 1;
  // Positions count 8 units per character cell, so 25 rows give a range of 0 to 192; mouse_poll
  // divides by 8 to get back to cells.
  mouse::set_y_range(0, (g_tui.screen.rows - 1) * 8);
  mouse::set_x_range(0, (g_tui.screen.columns - 1) * 8);
  mouse::set_position(0, 0);
  mouse::show();
  return 0;
}

void mouse_poll() {
  MouseState& m = g_tui.mouse;
  // While the pointer is hidden no new click is recorded.
  if (m.present <= 0 || !m.shown) return;
  int released = -1;
  for (int i = 0; i < m.buttons; ++i) {
    int x = 0, y = 0;
    const int count = mouse::releases(i, &x, &y);
    // Releases of a third button are asked for but never make a click.
    if (count != 0 && released < 0 && i <= 1) released = i;  // left wins over right
  }
  if (released < 0) return;
  m.clickButton = released;
  int buttons = 0, x = 0, y = 0;
  // The click is placed where the pointer is at the poll, not at the release position returned
  // above. It replaces a click still pending.
  mouse::position(&buttons, &x, &y);
  m.clickCol = x / 8;
  m.clickRow = y / 8;
  m.clickPending = 1;
}

}  // namespace

int mouse_control(int command) {
  MouseState& m = g_tui.mouse;
  switch (command) {
    case MOUSE_INIT: return mouse_init();
    case MOUSE_POLL: mouse_poll(); break;
    case MOUSE_FORGET_CLICK: m.clickPending = 0; break;
    case MOUSE_SHOW:
      if (m.present > 0) {
        m.shown = m.visible;
        if (m.visible == 1)
          mouse::show();
        else
          mouse::hide();
      }
      break;
    case MOUSE_HIDE:
      if (m.present > 0) {
        m.shown = 0;
        mouse::hide();
      }
      break;
    case MOUSE_OFF:
      m.visible = m.shown = 0;
      if (m.present > 0) mouse::hide();
      break;
    default: break;
  }
  return 0;
}

int mouse_click_row() { return g_tui.mouse.clickInnerRow; }

int mouse_hit(int mode, TextWindow* w, const Hotspot* hotspots, int count) {
  MouseState& m = g_tui.mouse;
  if (mode == HIT_POLL_FORGET || mode == HIT_POLL_KEEP) mouse_control(MOUSE_POLL);
  if (!m.clickPending) return HIT_NO_CLICK;
  int result = HIT_INSIDE;
  if (m.clickRow < w->top || m.clickRow > w->bottom || m.clickCol < w->left || m.clickCol > w->right) {
    result = HIT_OUTSIDE;
  } else {
    m.clickOuterRow = m.clickInnerRow = m.clickRow - w->top;
    m.clickOuterCol = m.clickInnerCol = m.clickCol - w->left;
    if (w->frameStyle != FRAME_NONE &&
        (m.clickRow == w->top || m.clickRow == w->bottom || m.clickCol == w->left || m.clickCol == w->right)) {
      result = HIT_FRAME;
    } else {
      if (w->frameStyle != FRAME_NONE) {
        --m.clickInnerRow;
        --m.clickInnerCol;
      }
      for (int i = 0; hotspots && i < count; ++i) {
        const Hotspot& h = hotspots[i];
        const int height = h.height ? h.height : 1, width = h.width ? h.width : 1;
        if (h.row <= m.clickInnerRow && m.clickInnerRow < h.row + height && h.col <= m.clickInnerCol &&
            m.clickInnerCol < h.col + width) {
          result = i;
          break;
        }
      }
    }
  }
  if (mode == HIT_TEST_FORGET || mode == HIT_POLL_FORGET) m.clickPending = 0;
  return result;
}
