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

std::string temporary_name(const std::string& path) { return path + ".$$$"; }

OutputResult write_one(const Rendering& r, const std::string& temp) {
  int handle = dos::dos_create(temp.c_str(), dos::ATTR_ARCHIVE);
  if (handle < 0) return OutputResult::CannotCreate;
  // A full disk takes fewer bytes.
  bool written = r.drawn && dos::dos_write(handle, r.bytes.data(), uint32_t(r.bytes.size())) == int32_t(r.bytes.size());
  bool closed = dos::dos_close(handle) == 0;
  if (written && closed) return OutputResult::Ok;
  dos::dos_delete(temp.c_str());
  return OutputResult::WriteError;
}

// DOS does not rename over an existing file.
bool replace(const std::string& temp, const std::string& path) {
  if (dos::dos_rename(temp.c_str(), path.c_str()) == 0) return true;
  dos::dos_delete(path.c_str());
  return dos::dos_rename(temp.c_str(), path.c_str()) == 0;
}

// Both written under temporary names first and renamed only then: a failed write leaves
// the drawings that were there, and no final name ever holds a cut file.
OutputResult write_both(const Sheet& sheet, const std::string& svgPath, const std::string& pdfPath,
                        std::string* failedPath) {
  const std::string svgTemp = temporary_name(svgPath), pdfTemp = temporary_name(pdfPath);
  Rendering svg, pdf;
  // Both surfaces made here, one after the other: the SVG names its page after the number
  // cairo gives its surface, counting every surface the program makes.
  cairo_surface_t* svgSurface = surface_for(Format::Svg, &svg.bytes);
  cairo_surface_t* pdfSurface = surface_for(Format::Pdf, &pdf.bytes);
  std::thread pdfRenderer([&] { render(sheet, pdfSurface, &pdf); });
  render(sheet, svgSurface, &svg);
  pdfRenderer.join();
  OutputResult r = write_one(svg, svgTemp);
  if (r != OutputResult::Ok) {
    *failedPath = svgPath;
    return r;
  }
  r = write_one(pdf, pdfTemp);
  if (r != OutputResult::Ok) {
    dos::dos_delete(svgTemp.c_str());
    *failedPath = pdfPath;
    return r;
  }
  if (!replace(svgTemp, svgPath)) {
    dos::dos_delete(svgTemp.c_str());
    dos::dos_delete(pdfTemp.c_str());
    *failedPath = svgPath;
    return OutputResult::CannotCreate;
  }
  if (!replace(pdfTemp, pdfPath)) {
    dos::dos_delete(pdfTemp.c_str());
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
