/*
 * Replays a printer stream by moving a head over the paper and collecting the dots it strikes.
 * escp_decode keeps the head position and hands each dot to a PageBuilder, which grows the page
 * and turns the dots into strike counts when the page ends. A carriage return and a line feed act
 * separately, so a line printed again without a feed strikes the same dots twice.
 */
#include "graph/escp_preview/escp_decode.h"

#include <algorithm>

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr int DEFAULT_SPACING_216 = 36;  // 1/6 inch
constexpr int UNITS_PER_DOT_ROW = 3;     // 216ths of an inch per 1/72 inch pin pitch

struct Head {
  int x = 0;     // dot column
  // Kept in the fine unit so that small feeds add up: three feeds of 1/216 inch move one dot row,
  // while a single one leaves the row unchanged.
  int y216 = 0;  // paper position in 216ths of an inch
  int spacing = DEFAULT_SPACING_216;
};

struct Strike {
  int x, y;
};

// Dots are kept as a list because the page's size, and with it the index of a dot, is known only
// at the end.
class PageBuilder {
 public:
  void strike(int x, int y) {
    dots_.push_back({x, y});
    extend(x + 1, y + 1);
  }
  // The paper the head went over, struck or not.
  void extend(int width, int height) {
    width_ = std::max(width_, width);
    height_ = std::max(height_, height);
  }
  bool empty() const { return dots_.empty(); }
  EscpPage finish() {
    EscpPage p;
    p.width = width_;
    p.height = height_;
    p.strikes.assign(size_t(width_) * size_t(height_), 0);
    for (const Strike& s : dots_) {
      uint8_t& d = p.strikes[size_t(s.y) * width_ + s.x];
      // Stops at 255 so that the byte does not wrap to 0.
      if (d < 255) ++d;
    }
    *this = PageBuilder{};
    return p;
  }

 private:
  std::vector<Strike> dots_;
  int width_ = 0, height_ = 0;
};

}  // namespace

int escp_decode(const uint8_t* data, size_t n, std::vector<EscpPage>* pages) {
  pages->clear();
  Head head;
  PageBuilder page;
  bool touched = false;
  size_t i = 0;
  auto need = [&](size_t k) { return i + k <= n; };
  while (i < n) {
    uint8_t b = data[i++];
    switch (b) {
      case 0x0D: head.x = 0; break;
      case 0x0A: head.y216 += head.spacing; break;
      case 0x0C:
        // The page is as long as the paper moved, even when nothing was printed on its lower part.
        page.extend(0, head.y216 / UNITS_PER_DOT_ROW);
        pages->push_back(page.finish());
        head.x = 0;
        head.y216 = 0;
        touched = false;
        break;
      case ESC: {
        if (!need(1)) return ESCP_TRUNCATED;
        uint8_t cmd = data[i++];
        if (cmd == '3') {
          if (!need(1)) return ESCP_TRUNCATED;
          head.spacing = data[i++];
        } else if (cmd == '2') {
          head.spacing = DEFAULT_SPACING_216;
        } else if (cmd == '@') {
          head.spacing = DEFAULT_SPACING_216;
        } else if (cmd == 'K' || cmd == 'L' || cmd == 'Y' || cmd == 'Z' || cmd == '*') {
          if (cmd == '*') {
            if (!need(1)) return ESCP_TRUNCATED;
            ++i;  // density mode: every column is one dot column here
          }
          if (!need(2)) return ESCP_TRUNCATED;
          // Low byte first: 58h 02h means 600 columns.
          size_t columns = size_t(data[i]) | size_t(data[i + 1]) << 8;
          i += 2;
          // Checked before any dot is struck, so a cut-off image leaves no part of itself.
          if (!need(columns)) return ESCP_TRUNCATED;
          int row0 = head.y216 / UNITS_PER_DOT_ROW;
          for (size_t c = 0; c < columns; ++c, ++head.x) {
            uint8_t pins = data[i + c];
            // The top bit is the top pin: 80h strikes row0, 01h strikes row0 + 7.
            for (int pin = 0; pin < 8; ++pin)
              if (pins & (0x80 >> pin)) page.strike(head.x, row0 + pin);
          }
          i += columns;
          // Blank columns count towards the page size too.
          page.extend(head.x, row0 + 8);
          touched = true;
        }
        break;
      }
      default: break;
    }
  }
  // Line feeds alone after the last form feed make no further page.
  if (touched || !page.empty()) pages->push_back(page.finish());
  return ESCP_OK;
}
