// The page drawn in two parts: the frame, drawn before the readings are in, must not
// depend on them, and nothing drawn after it may fall on what it drew but the paper
// and the plot's background (else the order of the two would show).
#include "drawing/render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/freq_record.h"
#include "pc/cp866.h"

namespace {

constexpr double SCALE = 2;  // pixels to the point
constexpr uint32_t PAPER = 0xFFFFFFFF, PLOT_BACKGROUND = 0xFF000000;

struct Image {
  cairo_surface_t* surface;
  explicit Image(void (*draw)(cairo_t*, const Sheet&), const Sheet& sheet)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(PAGE_WIDTH * SCALE), int(PAGE_HEIGHT * SCALE))) {
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, SCALE, SCALE);
    draw(cr, sheet);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image() { cairo_surface_destroy(surface); }
  std::vector<uint32_t> pixels() const {
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
      out.insert(out.end(), row, row + w);
    }
    return out;
  }
};

// Readings past both thresholds, the voltage lost for a while, a long stretch without any.
void add_readings(Selection* s) {
  std::vector<uint8_t> b;
  auto add = [&](uint32_t ticks, uint16_t period) {
    for (uint32_t v : {ticks, ticks >> 8, ticks >> 16, ticks >> 24, uint32_t(period), uint32_t(period) >> 8})
      b.push_back(uint8_t(v));
  };
  for (uint32_t t = 600000; t < 700000; t += 40) {
    if (t >= 640000 && t < 655000) continue;
    add(t, t >= 620000 && t < 621000 ? PERIOD_NO_VOLTAGE : uint16_t(19900 + (t / 40) % 500));
  }
  selection_add(s, b.data(), uint32_t(b.size() / sizeof(FreqRecord)));
  selection_end(s);
}

TEST(DrawRender, TheFrameNeedsNoReadingsAndNothingLaterFallsOnIt) {
  auto s = std::make_unique<Selection>();
  selection_begin(s.get(), DrawRequest{1997, 10, 25, 600000, 700000, 50500, 46996}, DRAW_COLUMNS);
  Sheet sheet;
  build_sheet_frame(*s, ThresholdPeriods{20000, 20325}, "Подстанция Северная"_cp, &sheet);
  render_prepare_fonts();
  const Image early(render_sheet_frame, sheet);
  add_readings(s.get());
  ASSERT_TRUE(s->readings && !s->outages.empty() && !s->silences.empty());
  build_sheet_readings(&sheet);
  const Image frame(render_sheet_frame, sheet), rest(render_sheet_readings, sheet);
  EXPECT_TRUE(early.pixels() == frame.pixels()) << "the frame drew otherwise with the readings in";

  const std::vector<uint32_t> under = frame.pixels(), over = rest.pixels();
  size_t drawnOver = 0, clashes = 0;
  for (size_t i = 0; i < over.size(); ++i) {
    if (over[i] == 0) continue;  // left transparent
    ++drawnOver;
    if (under[i] != PAPER && under[i] != PLOT_BACKGROUND) ++clashes;
  }
  EXPECT_GT(drawnOver, 0u);
  EXPECT_EQ(clashes, 0u);
  render_release_caches();
}

}  // namespace
