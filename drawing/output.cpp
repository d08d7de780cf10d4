/*
 * Renders one sheet twice with cairo, as SVG and as PDF, streaming the output into files opened
 * through the DOS layer. sink_write passes cairo's bytes on and notes a failure in the Sink, which
 * write_one reads after the surface is finished, so the Sink must outlive the surface. Only when
 * both temporary files are complete does write_both rename them, the SVG first.
 */
#include "drawing/output.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include "drawing/render.h"
#include "pc/dos.h"

namespace {

struct Sink {
  int handle = -1;
  bool failed = false;
};

cairo_status_t sink_write(void* closure, const unsigned char* data, unsigned int length) {
  auto* s = static_cast<Sink*>(closure);
  int32_t n = dos::dos_write(s->handle, data, length);
  // The flag is never cleared, so after one short write each later call reports an error too, even
  // if its own bytes fit.
  if (n != int32_t(length)) s->failed = true;  // a full disk takes fewer bytes
  return s->failed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

enum class Format { Svg, Pdf };

cairo_surface_t* surface_for(Format f, Sink* sink) {
  if (f == Format::Svg) {
    cairo_surface_t* s = cairo_svg_surface_create_for_stream(sink_write, sink, PAGE_WIDTH, PAGE_HEIGHT);
    cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PT);
    return s;
  }
  return cairo_pdf_surface_create_for_stream(sink_write, sink, PAGE_WIDTH, PAGE_HEIGHT);
}

// The whole final name is kept in front, so the SVG and the PDF get different temporary names.
std::string temporary_name(const std::string& path) { return path + ".$$$"; }

OutputResult write_one(const Sheet& sheet, Format f, const std::string& temp) {
  Sink sink;
  sink.handle = dos::dos_create(temp.c_str(), dos::ATTR_ARCHIVE);
  if (sink.handle < 0) return OutputResult::CannotCreate;
  cairo_surface_t* surface = surface_for(f, &sink);
  cairo_t* cr = cairo_create(surface);
  render_sheet(cr, sheet);
  bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // Finishing makes cairo send its remaining output through sink_write. It must come before the
  // status check, which would otherwise miss late errors, and before the handle is closed.
  cairo_surface_finish(surface);
  drawn = drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  bool closed = dos::dos_close(sink.handle) == 0;
  if (drawn && closed && !sink.failed) return OutputResult::Ok;
  dos::dos_delete(temp.c_str());
  return OutputResult::WriteError;
}

// DOS does not rename over an existing file.
bool replace(const std::string& temp, const std::string& path) {
  if (dos::dos_rename(temp.c_str(), path.c_str()) == 0) return true;
  // The old file is deleted only after a first rename has failed, and the second rename alone
  // decides the result.
  dos::dos_delete(path.c_str());
  return dos::dos_rename(temp.c_str(), path.c_str()) == 0;
}

// Both written under temporary names first and renamed only then: a failed write leaves
// the drawings that were there, and no final name ever holds a cut file.
OutputResult write_both(const Sheet& sheet, const std::string& svgPath, const std::string& pdfPath,
                        std::string* failedPath) {
  const std::string svgTemp = temporary_name(svgPath), pdfTemp = temporary_name(pdfPath);
  OutputResult r = write_one(sheet, Format::Svg, svgTemp);
  if (r != OutputResult::Ok) {
    *failedPath = svgPath;
    return r;
  }
  r = write_one(sheet, Format::Pdf, pdfTemp);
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
    // The SVG already has its final name here and is kept; only the PDF's temporary file is
    // removed.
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
