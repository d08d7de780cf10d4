// The report on A4 pages through cairo: the indicators with the EN 50160 verdict, the
// histogram of the 1-s values with the +-50/100/200 mHz bands, the grid-time curve, the
// events and the completeness of each day.
#pragma once

#include <string>

#include "report/quality.h"

// title: code page 866. Written whole under path (a DOS or host path) or not at all: 0 or -1.
int pdf_report_write(const std::string& path, const QualityResult& r, const QualityConfig& c, const char* title,
                     const std::string& firstDay, const std::string& lastDay);
