// Centred message box with an error or warning title and two buttons.
#include "textui/msg_box.h"

#include <cstring>

#include "pc/cp866.h"
#include "textui/input.h"
#include "textui/key_lists.h"
#include "textui/screen.h"
#include "textui/textui_state.h"

namespace {

constexpr uint8_t ATTR_BOX = 0x54, ATTR_FRAME = 0x5F, ATTR_OUTER_FOOTER = 0x5E, ATTR_TEXT = 0x0E;
constexpr uint8_t ATTR_BUTTON = 0x0F, ATTR_BUTTON_SELECTED = 0x1F;
// Both columns count from the box's inner left edge. The longest left label, " ПРОДОЛЖИТЬ ", is 12
// characters, so it fills columns 6 to 17 and ends before column 20.
constexpr int LEFT_BUTTON_COL = 6, RIGHT_BUTTON_COL = 20;
// With 4 breaks the box is 4 + 6 = 10 rows and the outer window 12, the height SAVE_SIZE is
// computed for. Raising this limit means raising SAVE_SIZE too.
constexpr int MAX_BREAKS = 4;
// The largest outer window: 12 rows x 80 columns, plus the cursor bytes.
constexpr int SAVE_SIZE = 12 * 80 * 2 + 2;

struct Buttons {
  const char* left;
  const char* right;
};

// Reads the low byte of kind alone, so MSG_WARNING does not disturb the choice. A low byte other
// than MSG_RETRY_CANCEL gets the continue labels.
Buttons buttons_of(uint16_t kind) {
  if ((kind & 0xFF) == MSG_RETRY_CANCEL) return {" ПОВТОРИТЬ "_cp, " ОТМЕНИТЬ "_cp};
  return {" ПРОДОЛЖИТЬ "_cp, " ОТМЕНИТЬ "_cp};
}

const char* title_of(uint16_t kind) { return (kind >> 8) == 0 ? " ОШИБКА "_cp : " Внимание ! "_cp; }

// Line breaks (at most 4) and the widest line; '\r' takes no room, the '\n' of a line does.
void measure(const char* text, int* breaks, int* width) {
  // For "ab\r\ncd" the first line counts 3 (a, b and the '\n') and the second 2, giving one break
  // and a width of 3.
  int n = 0, widest = 0, line = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '\r') continue;
    ++line;
    if (*p == '\n') {
      ++n;
      if (line > widest) widest = line;
      line = 0;
    }
  }
  // A last line without '\n' has not been compared inside the loop.
  if (line > widest) widest = line;
  *breaks = n < MAX_BREAKS ? n : MAX_BREAKS;
  *width = widest;
}

}  // namespace

uint16_t msg_box_mode() { return g_tui.msgBoxMode; }

void msg_box_set_mode(uint16_t mode) { g_tui.msgBoxMode = mode; }

int msg_box_text(uint16_t kind, const char* text) {
  scr_cursor_shape(CURSOR_HIDDEN, CURSOR_REMEMBERED);
  int breaks = 0, textWidth = 0;
  measure(text, &breaks, &textWidth);
  if (g_tui.msgBoxMode == MSG_BOXES_QUIET) return MSG_ANSWER_LEFT;

  scr_init();
  int w = textWidth + 4 < 78 ? textWidth + 4 : 78;
  if (w < 38) w = 38;
  const int h = breaks + 6;
  const Buttons labels = buttons_of(kind);

  // The outer window saves what all three cover, into the dialog's own buffer.
  uint8_t saveBuf[SAVE_SIZE];
  TextWindow outer, box, area;
  win_init(&outer, {.height = h + 2,
                    .width = w + 2,
                    .attr = ATTR_BOX,
                    .frameStyle = FRAME_BLANK,
                    .frameAttr = ATTR_FRAME,
                    .footer = " ",
                    .footerAttr = ATTR_OUTER_FOOTER});
  outer.saveBuf = saveBuf;
  win_init(&box, {.height = h,
                  .width = w,
                  .attr = ATTR_BOX,
                  .frameStyle = FRAME_DOUBLE,
                  .frameAttr = ATTR_FRAME,
                  .title = title_of(kind),
                  .titleAttr = ATTR_FRAME});
  win_init(&area, {.height = h - 3, .width = w - 3, .attr = ATTR_BOX});
  const int r = (g_tui.screen.rows - 6) / 2, c = (g_tui.screen.columns - w) / 2;
  win_open(&outer, r - 1, c - 1);
  win_open(&box, r, c);
  win_open(&area, r + 1, c + 2);
  win_write_at(&area, 1, 0, text, ATTR_TEXT);
  win_write(&box, "\a", ATTR_BOX);

  const int buttonRow = box.innerHeight - 1;
  const char* label[2] = {labels.left, labels.right};
  const int col[2] = {LEFT_BUTTON_COL, RIGHT_BUTTON_COL};
  // Button rectangles in the outer window's inner coordinates: the box starts one cell in.
  const Hotspot spots[2] = {{static_cast<uint16_t>(buttonRow + 1), static_cast<uint16_t>(col[0] + 1), 1,
                             static_cast<uint16_t>(strlen(label[0]))},
                            {static_cast<uint16_t>(buttonRow + 1), static_cast<uint16_t>(col[1] + 1), 1,
                             static_cast<uint16_t>(strlen(label[1]))}};
  int selected = MSG_ANSWER_LEFT;  // a button's index is its answer
  auto draw_buttons = [&] {
    win_write_at(&box, buttonRow, col[1 - selected], label[1 - selected], ATTR_BUTTON);
    win_write_at(&box, buttonRow, col[selected], label[selected], ATTR_BUTTON_SELECTED);
  };
  draw_buttons();

  int result = MSG_ANSWER_ESC;
  for (bool done = false; !done;) {
    const uint16_t key = kbd_peek();
    if (key != 0) {
      kbd_read();
      const uint8_t ch = textui::key_char(key), scan = textui::key_scan(key);
      if (ch == 0 && (scan == SCAN_LEFT || scan == SCAN_RIGHT)) {
        selected = 1 - selected;
        draw_buttons();
      } else if (ch == 0x1B) {
        result = MSG_ANSWER_ESC, done = true;
      } else if (ch == 'R' || ch == 'r') {
        result = MSG_ANSWER_LEFT, done = true;
      } else if (ch == 'C' || ch == 'c') {
        result = MSG_ANSWER_CANCEL, done = true;
      } else if (ch == 0x0D) {
        result = selected, done = true;
      }
      continue;
    }
    const int hit = mouse_hit(HIT_POLL_FORGET, &outer, spots, 2);
    if (hit == selected) {
      result = selected, done = true;
    } else if (hit == 1 - selected) {
      selected = hit;
      draw_buttons();
    }
  }
  win_hide(&outer);
  outer.saveBuf = nullptr;
  return result;
}
