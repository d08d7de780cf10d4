// The report as a table for the console: code page 866 text, which the console shows in
// the user's own character set.
#pragma once

#include <string>

#include "report/quality.h"

// title: code page 866 (may be empty); firstDay, lastDay: "dd.mm.yyyy".
std::string report_table(const QualityResult& r, const QualityConfig& c, const char* title, const std::string& firstDay,
                         const std::string& lastDay);
