// Solid bars and polygons, and saved rectangles of the screen.
#include <algorithm>
#include <cstdlib>

#include "pc/gfx/gfx_state.h"

namespace gfx {

namespace {

// Also the size of the crossing list in fill_poly, where an edge adds at most one entry per row.
constexpr int MAX_POLY_POINTS = 32;

// Takes viewport coordinates and includes both ends; nothing is drawn when x1 > x2.
void fill_span(int y, int x1, int x2) {
  for (int x = x1; x <= x2; ++x) plot_abs(x + g_gfx.view.left, y + g_gfx.view.top, g_gfx.fillColour);
}

}  // namespace

void bar(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  for (int y = top; y <= bottom; ++y) fill_span(y, left, right);
  g_gfx.dirty = true;
}

// Even-odd scan conversion through the pixel centres, then the outline.
void fill_poly(int count, const Point* pts) {
  if (count < 2) return;
  // Points after the 32nd are ignored, and the last one kept is joined to the first.
  count = std::min(count, MAX_POLY_POINTS);
  int ymin = pts[0].y, ymax = pts[0].y;
  for (int i = 1; i < count; ++i) {
    ymin = std::min(ymin, pts[i].y);
    ymax = std::max(ymax, pts[i].y);
  }
  // Limits the rows to the screen, in viewport coordinates: with view.top 100 and HEIGHT 480 they
  // run from -100 to 379.
  ymin = std::max(ymin, -g_gfx.view.top);
  ymax = std::min(ymax, HEIGHT - 1 - g_gfx.view.top);
  int xs[MAX_POLY_POINTS];
  for (int y = ymin; y <= ymax; ++y) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
      const Point& a = pts[i];
      const Point& b = pts[(i + 1) % count];
      // An edge covers its upper end but not its lower one, so a corner between two edges is not
      // counted twice, crossings come in pairs, and horizontal edges never reach the division
      // below.
      if ((a.y <= y) == (b.y <= y)) continue;  // edge does not cross this row
      xs[n++] = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
    }
    std::sort(xs, xs + n);
    for (int i = 0; i + 1 < n; i += 2) fill_span(y, xs[i], xs[i + 1]);
  }
  for (int i = 0; i < count; ++i) {
    const Point& a = pts[i];
    const Point& b = pts[(i + 1) % count];
    line(a.x, a.y, b.x, b.y);
  }
  g_gfx.dirty = true;
}

uint32_t image_size(int left, int top, int right, int bottom) {
  // Both corners belong to the image: 0..9 by 0..4 is 10 x 5 pixels, 54 bytes with the 4-byte
  // header.
  int w = std::abs(right - left) + 1, h = std::abs(bottom - top) + 1;
  return 4u + uint32_t(w) * uint32_t(h);
}

void get_image(int left, int top, int right, int bottom, uint8_t* buf) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  int w = right - left + 1, h = bottom - top + 1;
  // Width and height are stored low byte first, then one byte per pixel, row by row; buf must hold
  // image_size bytes.
  buf[0] = uint8_t(w);
  buf[1] = uint8_t(w >> 8);
  buf[2] = uint8_t(h);
  buf[3] = uint8_t(h >> 8);
  uint8_t* p = buf + 4;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) *p++ = get_pixel(x, y);
}

void put_image(int left, int top, const uint8_t* buf) {
  int w = buf[0] | buf[1] << 8, h = buf[2] | buf[3] << 8;
  const uint8_t* p = buf + 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plot_abs(left + x + g_gfx.view.left, top + y + g_gfx.view.top, *p++);
  g_gfx.dirty = true;
}

}  // namespace gfx
