// The parts of a tirvadrw run on a dense day (4 320 000 readings, one every 20 ms), in
// memory: the selection over the day's records, and the drawing of its page as SVG and
// as PDF (each alone, as they run side by side on two threads). drawing_bench.sh times
// the whole program; these say where its time goes.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/freq_record.h"
#include "common/time/ticks.h"
#include "drawing/render.h"
#include "drawing/selection.h"
#include "drawing/sheet.h"

namespace {

constexpr uint32_t RECORDS_PER_DAY = 4320000;
constexpr uint32_t RANDOM_SEED = 1997;

// A frequency wandering about 50 Hz past both thresholds, the voltage lost twice.
const std::vector<uint8_t>& dense_day() {
  static const std::vector<uint8_t> day = [] {
    std::vector<uint8_t> b(size_t(RECORDS_PER_DAY) * sizeof(FreqRecord));
    std::mt19937 random(RANDOM_SEED);
    std::normal_distribution<double> step(0, 0.4);
    double period = 20000;
    for (uint32_t i = 0; i < RECORDS_PER_DAY; ++i) {
      period += step(random) - (period - 20000) * 0.0005;
      const bool lost = (i >= 1500000 && i < 1500500) || (i >= 3000000 && i < 3000050);
      const auto p = lost ? PERIOD_NO_VOLTAGE : uint16_t(period);
      const auto ticks = uint32_t(centiseconds_to_ticks(2 * uint64_t(i)));
      uint8_t* r = &b[size_t(i) * sizeof(FreqRecord)];
      for (int k = 0; k < 4; ++k) r[k] = uint8_t(ticks >> (8 * k));
      r[4] = uint8_t(p);
      r[5] = uint8_t(p >> 8);
    }
    return b;
  }();
  return day;
}

const DrawRequest WHOLE_DAY{1997, 10, 25, 0, 1572998, 50500, 46996};
const ThresholdPeriods THRESHOLDS{20000, 20325};  // 50.000 and 49.200 Hz

void select_day(Selection* s) {
  selection_begin(s, WHOLE_DAY, DRAW_COLUMNS);
  selection_add(s, dense_day().data(), RECORDS_PER_DAY);
  selection_end(s);
}

void BM_Selection(benchmark::State& state) {
  auto s = std::make_unique<Selection>();
  for (auto _ : state) {
    select_day(s.get());
    benchmark::DoNotOptimize(s->readings);
  }
}
BENCHMARK(BM_Selection)->Unit(benchmark::kMillisecond);

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The surfaces as tirvadrw makes them.
cairo_surface_t* svg_surface(std::string* out) {
  cairo_surface_t* s = cairo_svg_surface_create_for_stream(append, out, PAGE_WIDTH, PAGE_HEIGHT);
  cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PT);
  return s;
}
cairo_surface_t* pdf_surface(std::string* out) {
  return cairo_pdf_surface_create_for_stream(append, out, PAGE_WIDTH, PAGE_HEIGHT);
}

void render_day(benchmark::State& state, cairo_surface_t* (*surface_for)(std::string*)) {
  auto s = std::make_unique<Selection>();
  select_day(s.get());
  Sheet sheet;
  build_sheet(*s, THRESHOLDS, "", &sheet);
  render_prepare_fonts();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    cairo_surface_t* surface = surface_for(&out);
    cairo_t* cr = cairo_create(surface);
    render_sheet(cr, sheet);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    bytes = out.size();
  }
  state.counters["bytes"] = double(bytes);
  render_release_caches();
}

void BM_RenderSvg(benchmark::State& state) { render_day(state, svg_surface); }
BENCHMARK(BM_RenderSvg)->Unit(benchmark::kMillisecond);
void BM_RenderPdf(benchmark::State& state) { render_day(state, pdf_surface); }
BENCHMARK(BM_RenderPdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
