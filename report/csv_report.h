// The report as CSV files in a folder: values10s.csv, values1s.csv, values1min.csv and
// grid_time.csv row by row while the days are read, then indicators.csv, events.csv,
// gaps.csv and completeness.csv. UTF-8 (plain ASCII), decimal points, a header line;
// every file is published only when the whole report is written.
#pragma once

#include <memory>
#include <string>

#include "report/quality.h"

struct CsvReport;
// Frees what csv_open made; files not published are dropped.
struct CsvReportDeleter {
  void operator()(CsvReport* c) const;
};
using CsvReportPtr = std::unique_ptr<CsvReport, CsvReportDeleter>;
// nullptr with the DOS path that could not be made in *failed.
CsvReportPtr csv_open(const std::string& dir, int32_t offsetS, std::string* failed);
QualityRows* csv_rows(CsvReport* c);
// Writes the rest and publishes the files one by one; 0, or -1 with the file that failed
// in *failed (it and those after it are dropped).
int csv_finish(CsvReport* c, const QualityResult& r, const QualityConfig& cfg, std::string* failed);
