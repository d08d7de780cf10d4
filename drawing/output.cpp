#include "drawing/output.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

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

void render(const Sheet& sheet, cairo_surface_t* surface, Rendering* out) {
  cairo_t* cr = cairo_create(surface);
  render_sheet(cr, sheet);
  bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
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

OutputResult write_one(const Rendering& r, const std::string& path, Unpublished* out) {
  out->handle = dos::dos_create_unpublished(path.c_str());
  if (out->handle < 0) return OutputResult::CannotCreate;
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

OutputResult write_both(const Sheet& sheet, const std::string& svgPath, const std::string& pdfPath,
                        std::string* failedPath) {
  Rendering svg, pdf;
  // Both surfaces made here, one after the other: the SVG names its page after the number
  // cairo gives its surface, counting every surface the program makes.
  cairo_surface_t* svgSurface = surface_for(Format::Svg, &svg.bytes);
  cairo_surface_t* pdfSurface = surface_for(Format::Pdf, &pdf.bytes);
  Unpublished svgFile, pdfFile;
  OutputResult r;
  {
    // The PDF takes longer: the SVG is written while it is still being drawn.
    std::jthread pdfRenderer([&] { render(sheet, pdfSurface, &pdf); });
    render(sheet, svgSurface, &svg);
    r = write_one(svg, svgPath, &svgFile);
  }
  if (r != OutputResult::Ok) {
    *failedPath = svgPath;
    return r;
  }
  r = write_one(pdf, pdfPath, &pdfFile);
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

}  // namespace

OutputResult write_drawing(const Sheet& sheet, const std::string& svgPath, const std::string& pdfPath,
                           std::string* failedPath) {
  OutputResult r = write_both(sheet, svgPath, pdfPath, failedPath);
  render_release_caches();
  return r;
}
