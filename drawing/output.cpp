#include "drawing/output.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <future>
#include <memory>
#include <string>
#include <thread>

#include "drawing/render.h"
#include "pc/dos.h"

namespace {

// A drawing rendered into memory: the rendering touches no file, so both formats are
// rendered at the same time, and only the calling thread writes through the DOS layer.
struct Rendering {
  std::string bytes;
  bool drawn = false;
};

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

enum class Format { Svg, Pdf };

cairo_surface_t* surface_for(Format f, std::string* out) {
  if (f == Format::Svg) {
    cairo_surface_t* s = cairo_svg_surface_create_for_stream(append, out, PAGE_WIDTH, PAGE_HEIGHT);
    cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PT);
    return s;
  }
  return cairo_pdf_surface_create_for_stream(append, out, PAGE_WIDTH, PAGE_HEIGHT);
}

// The frame, then, unless the job is abandoned, the rest; the surface finished.
void render(const Sheet& sheet, cairo_surface_t* surface, const std::shared_future<bool>& whole, Rendering* out) {
  cairo_t* cr = cairo_create(surface);
  render_sheet_frame(cr, sheet);
  bool drawn = whole.get();
  if (drawn) render_sheet_readings(cr, sheet);
  drawn = drawn && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  out->drawn = drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
}

// A drawing is written whole before it takes its name, each run into files of its own:
// a failure or a run beside it leaves the drawings that were there, no final name ever
// holds a cut file, and a run never removes what it did not write.
struct Unpublished {
  int handle = -1;
  ~Unpublished() {
    if (handle >= 0) dos::dos_close(handle);  // unpublished: nothing stays
  }
};

bool create(const std::string& path, Unpublished* out) {
  out->handle = dos::dos_create_unpublished(path.c_str());
  return out->handle >= 0;
}

OutputResult write_one(const Rendering& r, Unpublished* out) {
  // A full disk takes fewer bytes.
  bool written =
      r.drawn && dos::dos_write(out->handle, r.bytes.data(), uint32_t(r.bytes.size())) == int32_t(r.bytes.size());
  return written ? OutputResult::Ok : OutputResult::WriteError;
}

bool publish(Unpublished* f) {
  bool ok = dos::dos_publish(f->handle) == 0;
  ok = dos::dos_close(f->handle) == 0 && ok;
  f->handle = -1;
  return ok;
}

}  // namespace

struct DrawingJob::Threads {
  Rendering svg, pdf;
  std::promise<bool> whole;
  std::thread svgRenderer, pdfRenderer;
  bool finished = false;
};

DrawingJob::DrawingJob() = default;

DrawingJob::~DrawingJob() {
  if (!threads) return;
  if (!threads->finished) threads->whole.set_value(false);
  if (threads->svgRenderer.joinable()) threads->svgRenderer.join();
  if (threads->pdfRenderer.joinable()) threads->pdfRenderer.join();
}

void drawing_begin(DrawingJob* job, const Sheet* sheet) {
  job->threads = std::make_unique<DrawingJob::Threads>();
  DrawingJob::Threads& t = *job->threads;
  // Both surfaces made here, one after the other: the SVG names its page after the number
  // cairo gives its surface, counting every surface the program makes.
  cairo_surface_t* svgSurface = surface_for(Format::Svg, &t.svg.bytes);
  cairo_surface_t* pdfSurface = surface_for(Format::Pdf, &t.pdf.bytes);
  std::shared_future<bool> whole = t.whole.get_future().share();
  auto fonts = std::make_shared<std::promise<void>>();
  std::shared_future<void> fontsReady = fonts->get_future().share();
  // The PDF takes longer: it prepares the fonts and goes on at once.
  t.pdfRenderer = std::thread([=, &t] {
    render_prepare_fonts();
    fonts->set_value();
    render(*sheet, pdfSurface, whole, &t.pdf);
  });
  t.svgRenderer = std::thread([=, &t] {
    fontsReady.wait();
    render(*sheet, svgSurface, whole, &t.svg);
  });
}

OutputResult drawing_finish(DrawingJob* job, const std::string& svgPath, const std::string& pdfPath,
                            std::string* failedPath) {
  DrawingJob::Threads& t = *job->threads;
  t.finished = true;
  t.whole.set_value(true);
  Unpublished svgFile, pdfFile;
  // The SVG is written, and the PDF's file made, while the PDF is still being drawn.
  t.svgRenderer.join();
  OutputResult r = create(svgPath, &svgFile) ? write_one(t.svg, &svgFile) : OutputResult::CannotCreate;
  const bool pdfMade = r == OutputResult::Ok && create(pdfPath, &pdfFile);
  t.pdfRenderer.join();
  if (r != OutputResult::Ok) {
    *failedPath = svgPath;
    return r;
  }
  r = pdfMade ? write_one(t.pdf, &pdfFile) : OutputResult::CannotCreate;
  if (r != OutputResult::Ok) {
    *failedPath = pdfPath;
    return r;
  }
  if (!publish(&svgFile)) {
    *failedPath = svgPath;
    return OutputResult::CannotCreate;
  }
  if (!publish(&pdfFile)) {
    *failedPath = pdfPath;
    return OutputResult::CannotCreate;
  }
  return OutputResult::Ok;
}
