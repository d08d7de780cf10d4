// The vertical list with a moving highlight, paged and scrolled inside a window.
#include "textui/pick_list.h"

#include <cstring>
#include <vector>

#include "textui/input.h"
#include "textui/key_lists.h"
#include "textui/screen.h"
#include "textui/textui_state.h"
#include "textui/window_internal.h"

void list_arrows(TextWindow* arrowsWindow, int firstVisible, int lastVisible, int count, int* remembered) {
  if (!arrowsWindow || arrowsWindow->frameStyle == FRAME_NONE || !arrowsWindow->footer) return;
  // The footer is the caller's writable text; the marks go on its second and third bytes.
  char* footer = const_cast<char*>(arrowsWindow->footer);
  if (strlen(footer) < 3) return;
  const bool up = firstVisible > 0, down = lastVisible < count - 1;
  footer[1] = up ? '\x18' : ' ';
  footer[2] = down ? '\x19' : ' ';
  const int code = (up ? 1 : 0) | (down ? 2 : 0);
  if (code != *remembered) {
    win_draw_frame(arrowsWindow);
    *remembered = code;
  }
}

namespace textui {

void draw_item(TextWindow* w, int row, ItemTextFn textFn, void* context, int index, uint8_t attr) {
  char text[ITEM_TEXT_SIZE] = {};
  textFn(text, index, context);
  // Ends the text even if textFn filled the whole buffer. The routine itself must stay within
  // ITEM_TEXT_SIZE bytes.
  text[ITEM_TEXT_SIZE - 1] = '\0';
  win_goto(w, row, 0);
  const int end = win_write_col(w, text, attr);
  // Blanks whatever a longer item left on this row.
  for (int c = end; c < w->innerWidth; ++c) win_put_char(w, row, c, ' ', w->attr);
}

}  // namespace textui

namespace {

class PickList {
 public:
  PickList(TextWindow* w, TextWindow* arrows, int count, uint8_t itemAttr, ItemTextFn textFn, void* context)
      : w_(w),
        arrows_(arrows),
        count_(count),
        itemAttr_(itemAttr),
        textFn_(textFn),
        context_(context),
        rows_(w->innerHeight),
        saved_(w->innerWidth > 0 ? w->innerWidth : 0),
        highlight_((w->attr & 0x70) ? 0x1E : 0x20) {}

  int run(int initial, const char* exitChars, const char* exitScans);

 private:
  void draw_item(int index, int row) { textui::draw_item(w_, row, textFn_, context_, index, itemAttr_); }
  void draw_page();
  void highlight();
  // saved_ holds the attributes of the highlighted row alone, so this must run before row_ changes
  // or the window scrolls.
  void unhighlight() { win_restore_row(w_, row_, saved_.data(), nullptr); }
  void set_page(int first, int current);
  void navigate(uint8_t scan);

  TextWindow* w_;
  TextWindow* arrows_;
  int count_;
  uint8_t itemAttr_;
  ItemTextFn textFn_;
  void* context_;
  int rows_;
  // One attribute byte for each inner column, filled by highlight() and put back by unhighlight().
  std::vector<uint8_t> saved_;
  uint8_t highlight_;
  int first_ = 0, last_ = 0, current_ = 0, row_ = 0;
  // No real code is -1, so the first highlight() draws the arrows.
  int arrowsCode_ = -1;
};

// Rows below the last item are not cleared. That is enough when paging, because a changed first_
// is never above count_ - rows_ and the new page covers each row.
void PickList::draw_page() {
  int row = 0;
  for (int i = first_; i < count_ && row < rows_; ++i, ++row) draw_item(i, row);
  // With 3 items in 10 rows the loop stops at row 3 and last_ becomes 2.
  last_ = first_ + row - 1;
}

void PickList::highlight() {
  list_arrows(arrows_, first_, last_, count_, &arrowsCode_);
  win_highlight_row(w_, row_, highlight_, saved_.data());
  win_goto(w_, row_, w_->innerWidth - 1);
}

// Moves the page to start at first with current on it; redraws only when the page moves.
void PickList::set_page(int first, int current) {
  current_ = current;
  row_ = current - first;
  if (first != first_) {
    first_ = first;
    draw_page();
  }
}

void PickList::navigate(uint8_t scan) {
  switch (scan) {
    case SCAN_DOWN:
      if (current_ == count_ - 1) break;
      if (current_++ == last_) {
        win_scroll_up(w_, 1);
        ++first_, ++last_;
        draw_item(current_, rows_ - 1);
      } else {
        ++row_;
      }
      break;
    case SCAN_UP:
      if (current_ == 0) break;
      if (current_-- == first_) {
        win_scroll_down(w_, 1);
        --first_, --last_;
        draw_item(current_, 0);
      } else {
        --row_;
      }
      break;
    case SCAN_HOME:
    case SCAN_CTRL_PGUP: set_page(0, 0); break;
    case SCAN_END:
    case SCAN_CTRL_PGDN:
      if (last_ == count_ - 1) {
        current_ = count_ - 1;
        row_ = current_ - first_;
      } else {
        set_page(count_ > rows_ ? count_ - rows_ : 0, count_ - 1);
      }
      break;
    case SCAN_PGUP:
    case SCAN_CTRL_HOME: {
      const int to = current_ - (rows_ - 1) > 0 ? current_ - (rows_ - 1) : 0;
      set_page(to, to);
      break;
    }
    case SCAN_PGDN:
    case SCAN_CTRL_END: {
      const int to = current_ + rows_ - 1;
      if (to < count_ - rows_)
        set_page(to, to);
      else
        navigate(SCAN_END);
      break;
    }
    default: break;
  }
}

int PickList::run(int initial, const char* exitChars, const char* exitScans) {
  win_scroll_up(w_, 0);
  current_ = (initial >= 0 && initial < count_) ? initial : 0;
  // Puts the initial item at the top unless that would leave blank rows. Of 100 items in 10 rows,
  // item 40 starts the page at 40, but item 95 starts it at 90 and stands on row 5.
  if (count_ < rows_)
    first_ = 0;
  else if (count_ - current_ > rows_)
    first_ = current_;
  else
    first_ = count_ - rows_;
  row_ = current_ - first_;
  draw_page();
  for (;;) {
    highlight();
    const textui::InputEvent e = textui::wait_input(w_, nullptr, 0);
    // A zero key means the mouse ended the wait.
    if (e.key == 0) {
      if (e.hit == HIT_FRAME) {
        mouse_control(MOUSE_FORGET_CLICK);
        continue;
      }
      if (e.hit == HIT_OUTSIDE) return RESULT_CLICK_OUTSIDE;
      mouse_control(MOUSE_FORGET_CLICK);
      const int clickedRow = g_tui.mouse.clickInnerRow;
      // A click on the highlighted item chooses it; a click on another only moves the highlight.
      if (clickedRow == row_) return current_;
      // Rows below the last item are ignored: with 3 items a click on row 5 gives 5 > 2.
      if (first_ + clickedRow <= last_) {
        unhighlight();
        current_ = first_ + clickedRow;
        row_ = clickedRow;
      }
      continue;
    }
    kbd_read();
    const uint8_t ch = textui::key_char(e.key), scan = textui::key_scan(e.key);
    // Keys from SCAN_HOME up go on to navigation even when they carry a character, as keypad
    // digits do.
    if (ch != 0 && scan < SCAN_HOME) {
      // Exit characters come before Enter, so a caller can list Enter and receive its own result
      // for it.
      const int i = textui::exit_char_index(exitChars, ch);
      if (i >= 0) return exit_char_result(i);
      if (ch == 0x0D) return current_;
      continue;
    }
    if (ch == 0) {
      // Exit scans are tried before navigation, so a caller can take over a key that would
      // otherwise move the highlight.
      const int i = textui::exit_scan_index(exitScans, scan);
      if (i >= 0) return exit_scan_result(i);
    }
    unhighlight();
    navigate(scan);
  }
}

}  // namespace

int pick_list(TextWindow* w, TextWindow* arrowsWindow, int count, uint8_t itemAttr, int initial, ItemTextFn textFn,
              void* context, const char* exitChars, const char* exitScans) {
  if (count <= 0) return 0;
  PickList list(w, arrowsWindow, count, itemAttr, textFn, context);
  return list.run(initial, exitChars, exitScans);
}
