// Writing a drawing as SVG and as PDF through the DOS layer. Each file is written under
// a temporary name beside its final one and renamed only when both are whole, so a
// failure never leaves a cut drawing under a final name.
#pragma once

#include <string>

#include "drawing/sheet.h"

enum class OutputResult { Ok, CannotCreate, WriteError };

// svgPath, pdfPath: DOS paths. On failure *failedPath is the final name that failed.
OutputResult write_drawing(const Sheet& sheet, const std::string& svgPath, const std::string& pdfPath,
                           std::string* failedPath);
