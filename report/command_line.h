// tirvarep's command line:
//   tirvarep DD.MM.YYYY [DD.MM.YYYY] [--csv DIR] [--pdf FILE] [--nominal 50|60]
//            [--area CE|GB] [--events-beyond MHZ] [--rocof-beyond HZ_PER_S]
//            [--grid-time-from DD.MM.YYYY]
#pragma once

#include <string>

#include "common/time/calendar.h"
#include "report/quality.h"

struct ReportRequest {
  CivilDate first, last;
  bool gridFromGiven = false;
  CivilDate gridFrom;
  std::string csvDir, pdfPath;  // empty: not asked for
  int nominalHz = 50;
  const AreaRule* area = &AREA_RULES[0];
  double eventsBeyondMhz = 100;
  double rocofBeyondHzPerS = 0.1;
};

constexpr int REPORT_EXIT_OK = 0, REPORT_EXIT_FAILED = 1, REPORT_EXIT_USAGE = 2;

// 0, or -1 with the reason in *why (ASCII) when the line is not one tirvarep takes.
int parse_report_arguments(int argc, const char* const* argv, ReportRequest* r, std::string* why);

// The usage, code page 866.
extern const char* const REPORT_USAGE_TEXT;
