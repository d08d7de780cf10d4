// Writing a drawing as SVG and as PDF through the DOS layer. Each file is written under
// a temporary name beside its final one and renamed only when both are whole, so a
// failure never leaves a cut drawing under a final name.
#pragma once

#include <memory>
#include <string>

#include "drawing/sheet.h"

enum class OutputResult { Ok, CannotCreate, WriteError };

// A drawing begun before the readings are in: the SVG and the PDF each on a thread of
// their own draw the sheet's frame (the fonts prepared first), then wait for the rest.
struct DrawingJob {
  struct Threads;
  std::unique_ptr<Threads> threads;
  DrawingJob();
  DrawingJob(const DrawingJob&) = delete;
  DrawingJob& operator=(const DrawingJob&) = delete;
  ~DrawingJob();  // one begun and not finished draws no further and writes nothing
};

// sheet: its frame built, read by the threads (and its selection's axis) until the end.
void drawing_begin(DrawingJob* job, const Sheet* sheet);
// Once the sheet is whole: both drawn to the end, written and published.
// svgPath, pdfPath: DOS paths. On failure *failedPath is the final name that failed.
OutputResult drawing_finish(DrawingJob* job, const std::string& svgPath, const std::string& pdfPath,
                            std::string* failedPath);
