/*
 * Checks the command line and turns it into a graph run, and derives the program's file paths from
 * its own location. parse_arguments passes each argument to a strict parser that rejects trailing
 * text, then normalises the start time and takes the optional picture path. setup_program_paths
 * works independently of it and writes partly to the caller's structure, partly to the global
 * graph state.
 */
#include "graph/command_line.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "pc/checked_format.h"
#include "pc/cp866.h"
#include "pc/dos.h"

const char* const USAGE_TEXT = "Вызов: tirvaplt дд/мм/гггг чч:мм:сс дд/мм/гггг чч:мм:сс Fверх Fниж [--png файл]\n"_cp;

namespace {

// Parses the whole text with a format of three integers; false on anything left over.
bool three_fields(const char* text, ScanFormatOf<int*, int*, int*, int*> format, int* a, int* b, int* c) {
  // %n stores how far the scan got and is not counted in the result, so success is 3, and the
  // character at that position must be the end of the text.
  int used = 0;
  return checked_sscanf(text, format, a, b, c, &used) == 3 && text[used] == '\0';
}

bool parse_date(const char* text, DateTime* t) {
  int d, m, y;
  if (!three_fields(text, "%02d/%02d/%04d%n", &d, &m, &y)) return false;
  if (d < 1 || d > 31 || m < 1 || m > 12 || y < 1600 || y > 9999) return false;
  t->day = uint8_t(d);
  t->month = uint8_t(m);
  t->year = uint16_t(y);
  // A day past the end of its month rolls into the next, as the service program shows it.
  date_from_day_number(day_number(*t), t);
  return true;
}

// The ranges are checked before the casts to uint8_t, so an oversized number cannot wrap into a
// valid one.
bool parse_time(const char* text, DateTime* t) {
  int h, m, s;
  if (!three_fields(text, "%02d:%02d:%02d%n", &h, &m, &s)) return false;
  if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  if (h > 24 || (h == 24 && (m != 0 || s != 0))) return false;  // 24:00:00 ends a day
  t->hour = uint8_t(h);
  t->minute = uint8_t(m);
  t->second = uint8_t(s);
  t->hundredths = 0;
  return true;
}

bool parse_hz(const char* text, float* hz) {
  int used = 0;
  // %f also reads inf and nan, which isfinite turns away.
  return std::sscanf(text, "%f%n", hz, &used) == 1 && text[used] == '\0' && std::isfinite(*hz);
}

// The target must hold PATH_MAX_DOS + 1 bytes; a longer path is cut.
void join(char* out, const char* a, const char* b) { std::snprintf(out, PATH_MAX_DOS + 1, "%s%s", a, b); }

}  // namespace

// Fields are written as they are parsed, so after -1 the run may be partly filled.
int parse_arguments(int argc, const char* const* argv, GraphRun* run) {
  if (argc != 7 && argc != 9) return -1;
  if (!parse_date(argv[1], &run->start) || !parse_time(argv[2], &run->start)) return -1;
  if (!parse_date(argv[3], &run->end) || !parse_time(argv[4], &run->end)) return -1;
  if (!parse_hz(argv[5], &run->upperLimitHz) || !parse_hz(argv[6], &run->lowerLimitHz)) return -1;
  // 31/12/2023 24:00:00 becomes 01/01/2024 00:00:00. The end keeps hour 24, which time_of_day_cs
  // counts as a full day.
  if (run->start.hour == 24) {  // the end of the day is the start of the next one
    run->start.hour = 0;
    date_from_day_number(day_number(run->start) + 1, &run->start);
  }
  run->pngPath = nullptr;
  if (argc == 9) {
    if (std::strcmp(argv[7], "--png") != 0 || !argv[8][0]) return -1;
    // Points into argv, which must outlive the run.
    run->pngPath = argv[8];
  }
  return 0;
}

void setup_program_paths(const char* programPath, ProgramPaths* paths) {
  char dir[PATH_MAX_DOS + 1];
  std::snprintf(dir, sizeof dir, "%s", programPath);
  char* slash = std::strrchr(dir, '\\');
  // The backslash stays so that names can be appended directly. A path without one leaves an empty
  // prefix, and the names are then relative to the current directory.
  if (slash)
    slash[1] = '\0';
  else
    dir[0] = '\0';
  join(paths->titlePath, dir, "name.txt");
  join(paths->dataDir, dir, "D\\");
  join(g_graph.view.report_path, dir, "D\\protime.txt");
  join(g_graph.helpBesideProgram, dir, "HELP.TXT");
}
