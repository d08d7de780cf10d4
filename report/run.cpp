/*
 * Turns a range of day files into a grid-quality report, from the command line to the exit code.
 * One Timeline takes the readings in date order and feeds a Quality through its sink; the finished
 * result goes to CSV files, a PDF or, with neither asked for, a console table. Each day is
 * announced to the line before its readings, and the line is ended before the quality is finished.
 */
#include "report/run.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "common/day_file_reader.h"
#include "common/freq_record.h"
#include "common/title_file.h"
#include "pc/clock.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "report/command_line.h"
#include "report/csv_report.h"
#include "report/iso_time.h"
#include "report/pdf_report.h"
#include "report/quality.h"
#include "report/recorder_rules.h"
#include "report/table.h"
#include "common/timeline.h"

namespace {

void console(std::string_view s) { dos::dos_write(1, s.data(), uint32_t(s.size())); }
void console_error(std::string_view s) { dos::dos_write(2, s.data(), uint32_t(s.size())); }

// Keeps the trailing backslash so that a file name can be appended directly. A path without one
// gives an empty string, and names then resolve against the current directory.
std::string program_folder() {
  std::string p = dos::dos_program_path();
  size_t slash = p.rfind('\\');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

int64_t day_start_us(CivilDate d) { return int64_t(civil_days(d).count()) * US_PER_DAY; }

std::string dotted(CivilDate d) { return dotted_date_of(day_start_us(d)); }

struct DayRead {
  bool opened = false, failed = false;
  uint64_t readings = 0, noVoltage = 0;
};

// One day file through the time line; the recorder may be appending to it.
DayRead read_day(const std::string& path, Timeline* t, DayFileReader* reader) {
  DayRead d;
  if (day_reader_open(reader, path.c_str(), dos::OPEN_READ | dos::SHARE_DENY_NONE) != 0) return d;
  d.opened = true;
  const uint8_t* recs;
  int32_t n;
  while ((n = day_reader_next_block(reader, &recs)) > 0) {
    d.noVoltage += timeline_readings(t, recs, uint32_t(n));
    d.readings += uint64_t(n);
  }
  d.failed = n < 0;
  day_reader_close(reader);
  return d;
}

// Splices the path in by hand, so its length is not bound to a buffer and a percent sign in it
// stays text. The format must contain %s.
void say_path(const char* cp866Format, const std::string& path) {
  std::string_view f(cp866Format);
  const size_t at = f.find("%s");
  console_error(std::string(f.substr(0, at)) + path + std::string(f.substr(at + 2)));
}

}  // namespace

int tirvarep_run(int argc, const char* const* argv) {
  ReportRequest req;
  std::string why;
  if (parse_report_arguments(argc, argv, &req, &why) != 0) {
    console_error("tirvarep: " + why + "\n");
    console_error(REPORT_USAGE_TEXT);
    return REPORT_EXIT_USAGE;
  }
  const std::string folder = program_folder();
  const RecorderRules rules = recorder_rules_load((folder + "TIRVA_.INI").c_str());
  const int32_t offsetS = int32_t(pc::clock_standard_offset().count());

  QualityConfig cfg;
  cfg.nominalHz = req.nominalHz;
  cfg.area = *req.area;
  cfg.eventsBeyondMhz = req.eventsBeyondMhz;
  cfg.rocofBeyondHzPerS = req.rocofBeyondHzPerS;
  cfg.startUs = day_start_us(req.first);
  // The end is exclusive: the midnight after the last day, so first = last covers one whole day.
  cfg.endUs = day_start_us(req.last) + US_PER_DAY;
  // Today's file is still growing: the range ends now.
  const int64_t nowUs =
      std::chrono::duration_cast<std::chrono::microseconds>(pc::clock_standard_now().time_since_epoch()).count();
  if (nowUs > cfg.startUs && nowUs < cfg.endUs) cfg.endUs = nowUs;
  const CivilDate gridFrom = req.gridFromGiven ? req.gridFrom : req.first;
  cfg.gridFromUs = day_start_us(gridFrom);
  cfg.rulesKnown = rules.known;
  cfg.rateInCycles = rules.params.rateInCycles;
  cfg.rateOutCycles = rules.params.rateOutCycles;

  CsvReportPtr csv;
  // Opened before the readings because Quality takes the row sink when it is made. Declared before
  // quality, csv is also destroyed after it, so that pointer does not outlive its owner.
  if (!req.csvDir.empty()) {
    std::string failed;
    csv = csv_open(req.csvDir, offsetS, &failed);
    if (!csv) {
      say_path("Не могу создать файл %s.\n"_cp, failed);
      return REPORT_EXIT_FAILED;
    }
  }
  std::unique_ptr<Quality, void (*)(Quality*)> quality(quality_new(cfg, csv ? csv_rows(csv.get()) : nullptr),
                                                       quality_delete);
  Timeline timeline;
  // 50 Hz gives 20000, 60 Hz gives 16666 with the fraction dropped; the line uses it until a
  // reading has set the held period.
  const uint16_t nominalPeriod = uint16_t(1000000 / req.nominalHz);
  // Grid time may be counted from a day before the report, so the line starts at the earlier of
  // the two.
  const int64_t lineStart = std::min(cfg.startUs, cfg.gridFromUs);
  timeline_begin(&timeline, quality_sink(quality.get()), lineStart, recorder_hold_rule(rules), nominalPeriod);
  const uint16_t a = rules.params.upperThrPeriod, b = rules.params.lowerThrPeriod;
  // Set after timeline_begin, which resets the whole Timeline. Sorting keeps low <= high whichever
  // way round the settings give the thresholds; the other order would count no cycle as inside.
  timeline.lowPeriodUs = a < b ? a : b;
  timeline.highPeriodUs = a < b ? b : a;

  auto reader = std::make_unique<DayFileReader>();
  int filesInRange = 0;
  for (CivilDate d = civil_date_of(std::chrono::days(lineStart / US_PER_DAY)); day_start_us(d) < cfg.endUs;
       d = civil_next_day(d)) {
    char name[16];
    const std::string path = folder + "D\\" + day_file_name(name, d.year, d.month, d.day);
    // Ticks count from midnight, so the line needs the day's start before the first reading of its
    // file.
    timeline_day(&timeline, day_start_us(d));
    // Zeroed here, the counters hold one day's cycles after read_day. Cycles filled in across
    // midnight count towards the day whose reading ends the silence.
    timeline.cyclesInside = timeline.cyclesOutside = 0;
    const DayRead r = read_day(path, &timeline, reader.get());
    if (r.failed) {
      say_path("Ошибка чтения файла %s.\n"_cp, path);
      return REPORT_EXIT_FAILED;
    }
    // Days before the report only carry the line forward: their index would be negative, and they
    // do not count as files in the range.
    if (day_start_us(d) < cfg.startUs) continue;
    filesInRange += r.opened;
    const int day = int((day_start_us(d) - cfg.startUs) / US_PER_DAY);
    quality_day_readings(quality.get(), day, r.readings, r.noVoltage, timeline.cyclesInside, timeline.cyclesOutside);
  }
  if (filesInRange == 0) {
    console_error(std::string("Нет файлов отсчетов с "_cp) + dotted(req.first) + " по "_cp + dotted(req.last) +
                  " в папке "_cp + folder + "D.\n");
    return REPORT_EXIT_FAILED;
  }
  // Closes the last silence and hands out the slices up to the end, so it comes before
  // quality_finish.
  timeline_end(&timeline, cfg.endUs);
  QualityResult result;
  quality_finish(quality.get(), &result);

  char title[TITLE_MAX + 1];
  read_title((folder + "name.txt").c_str(), title);
  if (csv) {
    std::string failed;
    if (csv_finish(csv.get(), result, cfg, &failed) != 0) {
      say_path("Ошибка записи в файл %s.\n"_cp, failed);
      return REPORT_EXIT_FAILED;
    }
    console(req.csvDir + "\n");
  }
  if (!req.pdfPath.empty()) {
    if (pdf_report_write(req.pdfPath, result, cfg, title, dotted(req.first), dotted(req.last)) != 0) {
      say_path("Ошибка записи в файл %s.\n"_cp, req.pdfPath);
      return REPORT_EXIT_FAILED;
    }
    console(req.pdfPath + "\n");
  }
  if (!csv && req.pdfPath.empty()) console(report_table(result, cfg, title, dotted(req.first), dotted(req.last)));
  return REPORT_EXIT_OK;
}
