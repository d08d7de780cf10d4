// Paging through lines of text without a selection: the page moves, not a highlight.
#include "textui/list_view.h"

#include "textui/input.h"
#include "textui/key_lists.h"
#include "textui/screen.h"

namespace {

class ListViewer {
 public:
  ListViewer(TextWindow* w, TextWindow* arrows, int count, uint8_t attr, ItemTextFn textFn, void* context)
      : w_(w), arrows_(arrows), count_(count), attr_(attr), textFn_(textFn), context_(context), rows_(w->innerHeight) {}

  int run(int* outTop, int initialTop, const char* exitChars, const char* exitScans);

 private:
  void draw_line(int index, int row) { textui::draw_item(w_, row, textFn_, context_, index, attr_); }
  void draw_page(int top) {
    win_scroll_up(w_, 0);
    top_ = top;
    int row = 0;
    for (int i = top_; i < count_ && row < rows_; ++i, ++row) draw_line(i, row);
    last_ = top_ + row - 1;
  }
  void home() {
    if (top_ != 0) draw_page(0);
  }
  void end() {
    // With 100 lines and 23 rows the last page starts at 77. A list that fits the window starts at
    // 0.
    if (last_ != count_ - 1) draw_page(count_ > rows_ ? count_ - rows_ : 0);
  }
  void navigate(uint8_t scan);

  TextWindow* w_;
  TextWindow* arrows_;
  int count_;
  uint8_t attr_;
  ItemTextFn textFn_;
  void* context_;
  int rows_;
  int top_ = 0, last_ = 0;
  int arrowsCode_ = -1;
};

void ListViewer::navigate(uint8_t scan) {
  switch (scan) {
    case SCAN_UP:
      if (top_ > 0) {
        win_scroll_down(w_, 1);
        --top_, --last_;
        draw_line(top_, 0);
      }
      break;
    case SCAN_DOWN:
      if (last_ != count_ - 1) {
        win_scroll_up(w_, 1);
        ++top_, ++last_;
        draw_line(last_, rows_ - 1);
      }
      break;
    case SCAN_PGUP:
      if (top_ > 0) {
        if (top_ - (rows_ - 1) >= 0)
          draw_page(top_ - (rows_ - 1));
        else
          home();
      }
      break;
    case SCAN_HOME: home(); break;
    case SCAN_PGDN: {
      const int limit = count_ < rows_ ? count_ : count_ - rows_;
      if (top_ + (rows_ - 1) < limit)
        draw_page(top_ + (rows_ - 1));
      else
        end();
      break;
    }
    case SCAN_END: end(); break;
    default: break;
  }
}

bool is_navigation(uint8_t scan) {
  switch (scan) {
    case SCAN_UP:
    case SCAN_DOWN:
    case SCAN_PGUP:
    case SCAN_PGDN:
    case SCAN_HOME:
    case SCAN_END: return true;
    default: return false;
  }
}

int ListViewer::run(int* outTop, int initialTop, const char* exitChars, const char* exitScans) {
  int top = 0;
  // The starting top is limited so that the page is filled: for 100 lines in 23 rows, 90 becomes
  // 77 and a negative value 0.
  if (count_ < rows_)
    top = 0;
  else if (count_ - initialTop > rows_)
    top = initialTop < 0 ? 0 : initialTop;
  else
    top = count_ - rows_;
  draw_page(top);
  list_arrows(arrows_, top_, last_, count_, &arrowsCode_);
  const bool arrowsFramed = arrows_ && arrows_->frameStyle != FRAME_NONE;
  for (;;) {
    win_goto(w_, rows_ - 1, 0);
    // Stored before each wait, so the caller has the current top whichever way the viewer ends.
    if (outTop) *outTop = top_;
    const textui::PageInput in = textui::wait_page_input(w_, arrowsFramed ? arrows_ : nullptr);
    if (in.what == textui::PageWait::Outside) return RESULT_CLICK_OUTSIDE;
    const uint8_t scan = textui::key_scan(in.key);
    // A paging click brings its page key along without one in the keyboard buffer, so there is
    // nothing to read then.
    if (in.what == textui::PageWait::Key) {
      kbd_read();
      const uint8_t ch = textui::key_char(in.key);
      if (ch != 0) {
        // Enter returns the top line even if the exit list contains it, because it is tested
        // first.
        if (ch == 0x0D) return top_;
        const int i = textui::exit_char_index(exitChars, ch);
        if (i >= 0) return exit_char_result(i);
        continue;
      }
      // Navigation keys are not looked up in exitScans, so listing one there has no effect.
      if (!is_navigation(scan)) {
        const int i = textui::exit_scan_index(exitScans, scan);
        if (i >= 0) return exit_scan_result(i);
        continue;
      }
    }
    navigate(scan);
    list_arrows(arrows_, top_, last_, count_, &arrowsCode_);
  }
}

}  // namespace

int list_view(TextWindow* w, TextWindow* arrowsWindow, int count, uint8_t attr, int* outTop, int initialTop,
              ItemTextFn textFn, void* context, const char* exitChars, const char* exitScans) {
  if (count <= 0) return 0;
  ListViewer viewer(w, arrowsWindow, count, attr, textFn, context);
  return viewer.run(outTop, initialTop, exitChars, exitScans);
}
