#include "drawing/run.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/day_file_reader.h"
#include "common/freq_record.h"
#include "common/title_file.h"
#include "drawing/command_line.h"
#include "drawing/names.h"
#include "drawing/output.h"
#include "drawing/render.h"
#include "drawing/selection.h"
#include "drawing/sheet.h"
#include "drawing/thresholds.h"
#include "pc/cp866.h"
#include "pc/dos.h"

namespace {

void console(std::string_view s) { dos::dos_write(1, s.data(), uint32_t(s.size())); }

// A message with one %s: the path.
void say(const char* format, const std::string& path) {
  std::string_view f(format);
  // The format must hold a %s: with at equal to npos, at + 2 would wrap round to 1 and repeat most
  // of the text.
  size_t at = f.find("%s");
  std::string line(f.substr(0, at));
  line += path;
  line += f.substr(at + 2);
  console(line);
}

std::string program_folder() {
  std::string p = dos::dos_program_path();
  size_t slash = p.rfind('\\');
  // The trailing backslash stays, so a name can be appended directly. A path without one gives an
  // empty folder, and the names are then relative to the current directory.
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// The whole day file through the selection; 0, or -1 when it cannot be opened or read.
// Once it is open, the drawing of the sheet's frame begins meanwhile.
int read_day(const std::string& path, Selection* s, bool* opened, const Sheet* sheet, DrawingJob* drawing) {
  auto reader = std::make_unique<DayFileReader>();
  // The recorder may be appending to today's file.
  *opened = day_reader_open(reader.get(), path.c_str(), dos::OPEN_READ | dos::SHARE_DENY_NONE) == 0;
  if (!*opened) return -1;
  drawing_begin(drawing, sheet);
  const uint8_t* recs;
  int32_t n;
  while ((n = day_reader_next_block(reader.get(), &recs)) > 0) selection_add(s, recs, uint32_t(n));
  day_reader_close(reader.get());
  selection_end(s);
  return n < 0 ? -1 : 0;
}

void say_empty(const DrawRequest& r, const std::string& dayPath) {
  console(std::string("Нет отсчетов с "_cp) + span_clock_text(r.startTicks) + " по "_cp + span_clock_text(r.endTicks) +
          " в файле "_cp + dayPath + ".\n");
}

// A span is drawn when the day file says anything about it, in the band or not: the page
// then tells how much of it the trace leaves out.
bool span_holds_anything(const Selection& s) {
  return s.readings || s.outOfBandReadings || s.noVoltageReadings || !s.outages.empty();
}

}  // namespace

int tirvadrw_run(int argc, const char* const* argv) {
  DrawRequest request;
  if (parse_draw_arguments(argc, argv, &request) != 0) {
    console(DRAW_USAGE_TEXT);
    return DRAW_EXIT_USAGE;
  }
  const std::string folder = program_folder();
  char name[16];
  const std::string dayPath = folder + "D\\" + day_file_name(name, request.year, request.month, request.day);

  const ThresholdPeriods thresholds = load_thresholds((folder + "TIRVA_.INI").c_str());
  auto selection = std::make_unique<Selection>();
  selection_begin(selection.get(), request, DRAW_COLUMNS, silence_seconds(thresholds));
  char title[TITLE_MAX + 1];
  read_title((folder + "name.txt").c_str(), title);
  Sheet sheet;
  build_sheet_frame(*selection, thresholds, title, &sheet);
  RenderCaches caches;
  DrawingJob drawing;
  bool opened = false;
  if (read_day(dayPath, selection.get(), &opened, &sheet, &drawing) != 0) {
    say(opened ? "Ошибка чтения файла %s.\n"_cp : "Не могу открыть файл %s.\n"_cp, dayPath);
    return DRAW_EXIT_FAILED;
  }
  if (!span_holds_anything(*selection)) {
    say_empty(request, dayPath);
    return DRAW_EXIT_FAILED;
  }

  build_sheet_readings(&sheet);

  const std::string stem = folder + "D\\" + drawing_file_stem(request);
  const std::string svg = stem + ".svg", pdf = stem + ".pdf";
  std::string failed;
  switch (drawing_finish(&drawing, svg, pdf, &failed)) {
    case OutputResult::Ok: break;
    case OutputResult::CannotCreate: say("Не могу создать файл %s.\n"_cp, failed); return DRAW_EXIT_FAILED;
    case OutputResult::WriteError: say("Ошибка записи в файл %s.\n"_cp, failed); return DRAW_EXIT_FAILED;
  }
  console(svg + "\n");
  console(pdf + "\n");
  return DRAW_EXIT_OK;
}
