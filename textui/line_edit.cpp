// The one-line text editor: insert and overwrite, scrolling with marks, exit keys, clicks.
#include "textui/line_edit.h"

#include <climits>
#include <cstring>
#include <string>

#include "textui/input.h"
#include "textui/key_lists.h"
#include "textui/screen.h"
#include "textui/textui_state.h"

namespace {

constexpr int MAX_FIELD = 133;
constexpr uint8_t MARK_LEFT = 0x11, MARK_RIGHT = 0x10;
// Lengths are not negative and exit results are small negative numbers, so INT_MIN cannot be
// mistaken for either.
constexpr int NO_RESULT = INT_MIN;  // keep editing
constexpr int FIELD_SPOT = 0;       // the field is the only hotspot of the wait

// Editing keeps two positions in step: pos_ is the index in buf_, col_ the cursor's column. Their
// difference, pos_ - (col_ - first_), is the index of the first character shown. Methods may push
// col_ out of the field; display clamps it, and that clamping is what scrolls the text.
class LineEditor {
 public:
  LineEditor(TextWindow* w, int row, int x0, int x1, char* buf, int size, uint8_t attr, const char* exitChars,
             const char* exitScans)
      : w_(w),
        row_(row),
        x0_(x0),
        x1_(x1 - x0 > MAX_FIELD ? x0 + MAX_FIELD : x1),
        buf_(buf),
        size_(size),
        attr_(attr),
        exitChars_(exitChars),
        exitScans_(exitScans) {
    // Scrolling gives up the two edge columns to the marks. With x0 = 1, x1 = 30 and size 81, 80
    // characters exceed 29, so text fills columns 2 to 28 and the cursor may reach 29.
    scrolling_ = x1_ - x0_ > 4 && size_ - 1 > x1_ - x0_;
    first_ = scrolling_ ? x0_ + 1 : x0_;
    last_ = scrolling_ ? x1_ - 1 : x1_;
  }

  int run(uint8_t terminator, const char* initial, int initialAttr);

 private:
  void start(int initialAttr);
  void display();
  void draw_final();
  void blank_marks();
  void show_cursor();
  int on_click(int hit);
  int on_char(uint8_t ch, uint8_t terminator);
  int on_scan(uint8_t scan);
  int right();
  int exit_by_scan(uint8_t scan) {
    const int i = textui::exit_scan_index(exitScans_, scan);
    return i >= 0 ? exit_scan_result(i) : NO_RESULT;
  }
  void home() { pos_ = 0, col_ = first_; }
  void end() { pos_ = len_, col_ = first_ + len_; }
  void put(int col, uint8_t ch, uint8_t attr) { win_put_char(w_, row_, col, ch, attr); }

  TextWindow* w_;
  int row_, x0_, x1_;
  char* buf_;
  int size_;
  uint8_t attr_;
  const char* exitChars_;
  const char* exitScans_;
  bool scrolling_ = false;
  int first_ = 0, last_ = 0;  // first text column, last cursor column
  int len_ = 0, pos_ = 0, col_ = 0;
  // The character last drawn in each text column, so that display writes only what changed; 0
  // forces a redraw.
  uint8_t shadow_[MAX_FIELD + 1] = {};
  // Callers pass the buffer itself as the initial text: PgUp needs it as it was.
  bool hasInitial_ = false;
  std::string initial_;
};

void LineEditor::show_cursor() {
  win_goto(w_, row_, col_);
  scr_cursor_shape(g_tui.edit.overwriteMode ? CURSOR_BLOCK : CURSOR_UNDERLINE, CURSOR_TEMPORARY);
}

void LineEditor::blank_marks() {
  if (!scrolling_) return;
  put(x0_, ' ', attr_);
  put(x1_, ' ', attr_);
}

void LineEditor::start(int initialAttr) {
  col_ = first_;
  pos_ = len_ = 0;
  // The zeros make the first display repaint the whole field in attr_, which removes the initial
  // highlight.
  memset(shadow_, 0, sizeof shadow_);
  for (int c = first_; c < last_; ++c) put(c, ' ', attr_);
  if (!hasInitial_) {
    buf_[0] = '\0';
    return;
  }
  const int n = static_cast<int>(initial_.size());
  memcpy(buf_, initial_.data(), static_cast<size_t>(n));
  buf_[n] = '\0';
  uint8_t shownAttr = static_cast<uint8_t>(initialAttr);
  // A window attribute of 0x70 has no bits in 0x8F and gets 0x0F; 0x1F has some and gets 0x70.
  if (initialAttr == EDIT_ATTR_AUTO) shownAttr = (w_->attr == 0 || (w_->attr & 0x8F) != 0) ? 0x70 : 0x0F;
  for (int i = 0; i < n && first_ + i < last_; ++i) put(first_ + i, static_cast<uint8_t>(buf_[i]), shownAttr);
  show_cursor();
  // The text stays until the first key or click; a typed character replaces it.
  uint16_t key = 0;
  // The key is only peeked at, so run still finds it in the buffer and handles it as the first
  // edit.
  for (;;) {
    key = kbd_peek();
    if (key != 0) break;
    mouse_control(MOUSE_POLL);
    if (g_tui.mouse.clickPending) break;
  }
  // Enter, Backspace and cursor keys keep the text, and so do keypad characters, whose scan codes
  // start at SCAN_HOME.
  const bool typed = key != 0 && textui::key_char(key) >= 0x20 && textui::key_scan(key) < SCAN_HOME;
  if (typed) {
    buf_[0] = '\0';
  } else {
    len_ = n;
  }
}

void LineEditor::display() {
  if (col_ < first_) col_ = first_;
  if (col_ > last_) col_ = last_;
  if (scrolling_) {
    // A mark appears when more text lies on that side of the cursor than the columns there can
    // show.
    if (col_ - first_ < pos_) put(x0_, MARK_LEFT, attr_);
    if (last_ - col_ < len_ - pos_) put(x1_, MARK_RIGHT, attr_);
  }
  // With first_ = 2, last_ = 29 and the cursor at the end of 50 characters, col_ is clamped to 29
  // and drawing starts at index 50 - 27 = 23.
  int index = pos_ - (col_ - first_);
  if (index < 0) index = 0;
  for (int c = first_; c < last_; ++c) {
    const uint8_t ch = index < len_ ? static_cast<uint8_t>(buf_[index++]) : ' ';
    uint8_t& seen = shadow_[c - first_];
    if (seen != ch) {
      put(c, ch, attr_);
      seen = ch;
    }
  }
  show_cursor();
}

void LineEditor::draw_final() {
  // Drawing starts at index 0, however far the field was scrolled.
  for (int i = 0; i < len_ && first_ + i < last_; ++i) put(first_ + i, static_cast<uint8_t>(buf_[i]), attr_);
}

int LineEditor::on_click(int hit) {
  blank_marks();
  if (hit == FIELD_SPOT) {
    // Both positions move by the same distance, so the text stays still: from column 10 and index
    // 8, a click on column 5 gives index 3. A click past the text goes to its end.
    const int delta = g_tui.mouse.clickInnerCol - col_;
    col_ = g_tui.mouse.clickInnerCol;
    pos_ += delta;
    if (pos_ > len_)
      end();
    else if (pos_ < 0)
      home();
    mouse_control(MOUSE_FORGET_CLICK);
    return NO_RESULT;
  }
  // A leading byte 1 in the exit list makes clicks inside the window but off the field do nothing;
  // one outside still ends the edit.
  const bool swallow = exitChars_ && exitChars_[0] == '\x01';
  if (hit == HIT_OUTSIDE || !swallow) return RESULT_CLICK_OUTSIDE;  // the click stays pending
  mouse_control(MOUSE_FORGET_CLICK);
  return NO_RESULT;
}

int LineEditor::right() {
  if (pos_ < len_) {
    ++pos_, ++col_;
    return NO_RESULT;
  }
  return exit_by_scan(SCAN_RIGHT);
}

int LineEditor::on_char(uint8_t ch, uint8_t terminator) {
  if (ch == terminator) return len_;
  // Bytes 1 are skipped in the count, so Esc in "\x01\x1B" has index 0 and gives -1.
  const int i = textui::exit_char_index(exitChars_, ch, true);
  if (i >= 0) return exit_char_result(i);
  if (ch == 0x08) {
    if (len_ > 0 && pos_ > 0) {
      // While text is hidden on the left, the cursor keeps its column and the hidden part slides
      // into view.
      const bool hiddenLeft = pos_ - (col_ - first_) > 0;
      memmove(buf_ + pos_ - 1, buf_ + pos_, static_cast<size_t>(len_ - pos_ + 1));
      --pos_, --len_;
      if (!hiddenLeft) --col_;
    }
    return NO_RESULT;
  }
  if (ch < 0x20) return NO_RESULT;
  const bool overwrite = g_tui.edit.overwriteMode != 0;
  const bool room = len_ < size_ - 1;
  // A full buffer still accepts overwriting, since that does not lengthen the text.
  if (!(room || (overwrite && pos_ < len_))) return NO_RESULT;
  if (!overwrite) {
    memmove(buf_ + pos_ + 1, buf_ + pos_, static_cast<size_t>(len_ - pos_ + 1));
    ++len_;
  } else if (pos_ == len_) {
    // The new NUL goes in first, because the character is about to replace the old one.
    buf_[++len_] = '\0';
  }
  buf_[pos_] = static_cast<char>(ch);
  ++pos_, ++col_;
  // Filling the last place acts like Right at the end of the text: it leaves the field if the
  // caller listed that scan code, otherwise editing goes on.
  return pos_ >= size_ - 1 ? right() : NO_RESULT;
}

int LineEditor::on_scan(uint8_t scan) {
  switch (scan) {
    case SCAN_HOME: home(); return NO_RESULT;
    case SCAN_END: end(); return NO_RESULT;
    case SCAN_LEFT:
      if (pos_ == 0) return exit_by_scan(scan);
      --pos_, --col_;
      return NO_RESULT;
    case SCAN_RIGHT: return right();
    case SCAN_DEL:
      if (len_ > 0 && pos_ < len_) {
        memmove(buf_ + pos_, buf_ + pos_ + 1, static_cast<size_t>(len_ - pos_));
        --len_;
      }
      return NO_RESULT;
    case SCAN_INS: {
      // The caller's exit list comes before the toggle. The mode lives in g_tui, so it carries
      // over to later fields.
      const int r = exit_by_scan(scan);
      if (r == NO_RESULT) g_tui.edit.overwriteMode ^= 1;
      return r;
    }
    default: return exit_by_scan(scan);
  }
}

int LineEditor::run(uint8_t terminator, const char* initial, int initialAttr) {
  const Hotspot field = {static_cast<uint16_t>(row_), static_cast<uint16_t>(x0_), 1,
                         static_cast<uint16_t>(x1_ - x0_ + 1)};
  if (scrolling_) {
    put(x0_, ' ', attr_);
    put(x1_ - 1, ' ', attr_);
  }
  if (initial) {
    // The copy must be made before start, which rewrites buf_. It is cut to size_ - 1 characters
    // to leave room for the NUL.
    hasInitial_ = true;
    initial_.assign(initial, strnlen(initial, static_cast<size_t>(size_ - 1)));
  }
  start(initialAttr);
  int result = NO_RESULT;
  while (result == NO_RESULT) {
    display();
    const textui::InputEvent e = textui::wait_input(w_, &field, 1);
    if (e.key == 0) {
      result = on_click(e.hit);
      continue;
    }
    // wait_input leaves the key in the buffer; without this read the loop would meet it again.
    kbd_read();
    scr_cursor_shape(CURSOR_AGAIN, CURSOR_REMEMBERED);
    blank_marks();
    const uint8_t ch = textui::key_char(e.key), scan = textui::key_scan(e.key);
    if (ch != 0) {
      // PgUp is taken before the exit list is consulted, and start puts the initial text back, or
      // empties the field if there was none.
      result = on_char(ch, terminator);
    } else if (scan == SCAN_PGUP) {
      start(initialAttr);
    } else {
      result = on_scan(scan);
    }
  }
  draw_final();
  scr_cursor_shape(CURSOR_AGAIN, CURSOR_REMEMBERED);
  return result;
}

}  // namespace

int line_edit(TextWindow* w, int row, int x0, int x1, char* buffer, int size, uint8_t terminator, uint8_t attr,
              const char* initial, const char* exitChars, const char* exitScans, int initialAttr) {
  LineEditor editor(w, row, x0, x1, buffer, size, attr, exitChars, exitScans);
  return editor.run(terminator, initial, initialAttr);
}
