// A viewer that pulls lines from a source, pages up and down, and moves sideways.
#include "textui/text_view.h"

#include <cstdio>

#include "textui/input.h"
#include "textui/key_lists.h"
#include "textui/screen.h"
#include "textui/window_internal.h"

namespace {

constexpr int MAX_OFFSET = 999;
constexpr int WIDE_STEP = 30;
constexpr uint8_t MARK_MORE = 0x10, SCROLL_BAR = 0xB1;
constexpr int END_VIEW = 0;  // the source gave no line
constexpr int KEEP_GOING = 1;

class TextViewer {
 public:
  TextViewer(TextWindow* w, TextWindow* frame, uint8_t attr, LineSourceFn source)
      : w_(w),
        frame_(frame && frame->frameStyle != FRAME_NONE ? frame : nullptr),
        attr_(attr),
        source_(source),
        rows_(w->innerHeight) {}

  int run(int start, const char* exitChars, const char* exitScans);
  // The offset indicator goes back to the frame line.
  void finish() {
    // The frame window outlives the viewer, so the "+030" kind of mark is replaced by the border
    // before leaving.
    if (frame_ && offsetShown_ != 0) show_offset(0);
  }

 private:
  int draw_page(int mode, int step);
  void draw_line(int row, const char* line, int len);
  bool probe(int step);
  int line_down();
  int line_up();
  void indicators();
  void show_offset(int offset);
  int navigate(uint8_t scan);
  // From the bottom line, lines_ - 1 steps back reach the top: a page of 10 lines goes back 9 and
  // is drawn again with the new offset_.
  int redraw_same_top() { return draw_page(LINE_CURRENT, -(lines_ - 1)); }

  TextWindow* w_;
  TextWindow* frame_;
  uint8_t attr_;
  LineSourceFn source_;
  int rows_;
  int offset_ = 0;
  int lines_ = 0;  // lines on the page; the source stands on the bottom one
  bool firstOnPage_ = false, lastOnPage_ = false;
  int barPos_ = -1;
  int barDrawn_ = -2;
  int offsetShown_ = 0;
  bool frameDrawn_ = false;
};

// Draws from byte offset_ on and writes no blanks after the text, so the row must already be
// empty.
void TextViewer::draw_line(int row, const char* line, int len) {
  int i = offset_, col = 0;
  for (; i < len && col < w_->innerWidth; ++i) {
    const char b = line[i];
    if (b == '\r' || b == '\n') continue;
    win_put_char(w_, row, col++, static_cast<uint8_t>(b), attr_);
  }
  // More than the line's ending (CR, CR CR) lies beyond the edge: mark the last column.
  int ending = 0;
  while (ending < 2 && len - ending > 0 && line[len - ending - 1] == '\r') ++ending;
  // With offset 5 and width 10, bytes 5 to 14 are drawn. A 20-byte line gets the mark, but a
  // 16-byte line ending in '\r' does not, since only its ending is left over.
  if (col >= w_->innerWidth && i < len - ending)
    win_put_char(w_, row, w_->innerWidth - 1, MARK_MORE, static_cast<uint8_t>(attr_ ^ 0x0C));
}

// Asks whether the source can move by step; it is moved back when it could.
bool TextViewer::probe(int step) {
  // Used with steps of 1 and -1 only. A failed step leaves the source on the end line where it
  // already stood, so only a successful one has to be undone.
  const char* line = nullptr;
  int pos = 0;
  if (source_(&line, LINE_CURRENT, step, &pos) < 0) return false;
  source_(&line, LINE_CURRENT, -step, &pos);
  return true;
}

// Draws a whole page whose top line is reached by mode and step, and leaves the source on the
// bottom line. END_VIEW is returned only when not even the line at the end reached can be read.
int TextViewer::draw_page(int mode, int step) {
  win_scroll_up(w_, 0);
  const char* line = nullptr;
  int pos = 0;
  int len = source_(&line, mode, step, &pos);
  if (len < 0) len = source_(&line, LINE_CURRENT, 0, &pos);  // stopped on the first or the last line
  if (!line || len < 0) return END_VIEW;
  // line is drawn after this probe, so the source must keep its text readable through the extra
  // calls.
  firstOnPage_ = !probe(-1);
  draw_line(0, line, len);
  barPos_ = pos;
  lines_ = 1;
  bool ranOut = false;
  while (lines_ < rows_) {
    len = source_(&line, LINE_CURRENT, 1, &pos);
    barPos_ = pos;
    if (len < 0) {
      // The source now stands on the last line, which is also the last one drawn, so a short page
      // keeps the bottom-line rule too.
      ranOut = true;
      break;
    }
    draw_line(lines_++, line, len);
  }
  lastOnPage_ = ranOut || !probe(1);
  return KEEP_GOING;
}

// navigate calls this only while lastOnPage_ is false, which means the page is full. The new line
// therefore goes on row rows_ - 1 and lines_ does not change.
int TextViewer::line_down() {
  const char* line = nullptr;
  int pos = 0;
  const int len = source_(&line, LINE_CURRENT, 1, &pos);
  if (len < 0) {
    lastOnPage_ = true;
    return KEEP_GOING;
  }
  win_scroll_up(w_, 1);
  draw_line(rows_ - 1, line, len);
  barPos_ = pos;
  firstOnPage_ = false;
  lastOnPage_ = !probe(1);
  return KEEP_GOING;
}

int TextViewer::line_up() {
  const char* line = nullptr;
  int pos = 0;
  // From the bottom line to the one above the top.
  const int len = source_(&line, LINE_CURRENT, -lines_, &pos);
  // The failed move left the source on the first line, so it is sent back to the bottom line.
  if (len < 0) {
    firstOnPage_ = true;
    source_(&line, LINE_CURRENT, lines_ - 1, &pos);
    return KEEP_GOING;
  }
  win_scroll_down(w_, 1);
  draw_line(0, line, len);
  // A full page loses its bottom line. A short one only grows, so the last line stays visible and
  // lastOnPage_ keeps its value.
  if (lines_ == rows_)
    lastOnPage_ = false;  // the bottom line went off the page
  else
    ++lines_;
  // This probe needs the source on the new top line, so it must come before the return to the
  // bottom. That return uses the lines_ just updated.
  firstOnPage_ = !probe(-1);
  source_(&line, LINE_CURRENT, lines_ - 1, &pos);
  barPos_ = pos;
  return KEEP_GOING;
}

void TextViewer::show_offset(int offset) {
  const uint8_t fa = textui::frame_attr(frame_);
  char text[16];
  if (offset != 0) snprintf(text, sizeof text, "+%03u", static_cast<unsigned>(offset));
  for (int i = 0; i < 4; ++i) {
    const uint8_t ch = offset != 0 ? static_cast<uint8_t>(text[i]) : textui::frame_chars(frame_->frameStyle)[1];
    scr_put_cell(ch, fa, frame_->top, frame_->left + 1 + i);
  }
  offsetShown_ = offset;
}

void TextViewer::indicators() {
  if (!frame_) return;
  textui::PointerHidden hidden;
  bool redrawn = false;
  if (!frameDrawn_) {
    win_draw_frame(frame_);
    frameDrawn_ = redrawn = true;
    offsetShown_ = 0;
  }
  if (offset_ != offsetShown_) show_offset(offset_);
  if ((firstOnPage_ && lastOnPage_) || barPos_ < 0) return;
  if (barPos_ == barDrawn_ && !redrawn) return;
  const int inner = frame_->innerHeight;
  const int filled = barPos_ < inner ? barPos_ : inner;
  const uint8_t fa = textui::frame_attr(frame_);
  const uint8_t side = textui::frame_chars(frame_->frameStyle)[0];
  for (int r = 0; r <= inner; ++r) scr_put_cell(r <= filled ? SCROLL_BAR : side, fa, frame_->top + r, frame_->right);
  barDrawn_ = barPos_;
}

int TextViewer::navigate(uint8_t scan) {
  switch (scan) {
    case SCAN_HOME:
    case SCAN_CTRL_PGUP:
      if (firstOnPage_ && offset_ == 0) return KEEP_GOING;
      offset_ = 0;
      return draw_page(LINE_FIRST, 0);
    case SCAN_END:
    case SCAN_CTRL_PGDN: offset_ = 0; return draw_page(LINE_LAST, -(rows_ - 1));
    case SCAN_UP: return firstOnPage_ ? KEEP_GOING : line_up();
    case SCAN_DOWN: return lastOnPage_ ? KEEP_GOING : line_down();
    case SCAN_PGUP:
    case SCAN_CTRL_HOME:
      // From the bottom line to rows lines above the top: the first page when fewer remain.
      return firstOnPage_ ? KEEP_GOING : draw_page(LINE_CURRENT, -(lines_ - 1 + rows_));
    case SCAN_PGDN:
    case SCAN_CTRL_END: return lastOnPage_ ? KEEP_GOING : draw_page(LINE_CURRENT, 1);
    case SCAN_LEFT:
      if (offset_ == 0) return KEEP_GOING;
      --offset_;
      return redraw_same_top();
    case SCAN_RIGHT:
      if (offset_ == MAX_OFFSET) return KEEP_GOING;
      ++offset_;
      return redraw_same_top();
    case SCAN_CTRL_LEFT:
      if (offset_ == 0) return KEEP_GOING;
      offset_ = 0;
      return redraw_same_top();
    case SCAN_CTRL_RIGHT:
      offset_ = offset_ + WIDE_STEP > MAX_OFFSET ? MAX_OFFSET : offset_ + WIDE_STEP;
      return redraw_same_top();
    default: return KEEP_GOING;
  }
}

int TextViewer::run(int start, const char* exitChars, const char* exitScans) {
  const int mode = start < 0 ? LINE_FIRST : (start > 0 ? LINE_LAST : LINE_CURRENT);
  // Opening at the end steps back so that the last line lands on the bottom row.
  const int step = start > 0 ? -(rows_ - 1) : 0;
  if (draw_page(mode, step) == END_VIEW) return 0;
  for (;;) {
    indicators();
    const textui::PageInput in = textui::wait_page_input(w_, frame_);
    if (in.what == textui::PageWait::Outside) return RESULT_CLICK_OUTSIDE;
    // Only a real key waits in the keyboard buffer. Other input brings its code in in.key and
    // takes the same path below.
    if (in.what == textui::PageWait::Key) kbd_read();
    const uint8_t ch = textui::key_char(in.key), scan = textui::key_scan(in.key);
    // Enter has no meaning of its own here; it ends the view only if exitChars lists it.
    if (ch != 0 && scan < SCAN_HOME) {
      const int i = textui::exit_char_index(exitChars, ch);
      if (i >= 0) return exit_char_result(i);
      continue;
    }
    if (ch == 0) {
      const int i = textui::exit_scan_index(exitScans, scan);
      if (i >= 0) return exit_scan_result(i);
    }
    if (navigate(scan) == END_VIEW) return 0;
  }
}

}  // namespace

int text_view(TextWindow* w, TextWindow* frameWindow, uint8_t attr, int start, LineSourceFn source,
              const char* exitChars, const char* exitScans) {
  // Hidden as a temporary mode, so the remembered one is untouched and CURSOR_AGAIN can bring it
  // back at the end.
  scr_cursor_shape(CURSOR_HIDDEN, CURSOR_TEMPORARY);
  TextViewer viewer(w, frameWindow, attr, source);
  const int result = viewer.run(start, exitChars, exitScans);
  viewer.finish();
  scr_cursor_shape(CURSOR_AGAIN, CURSOR_REMEMBERED);
  return result;
}
