/*
 * Builds the argument lists for two helper programs and runs them from the manager's program
 * folder. The graph command writes its words straight into the argument slots and joins them into
 * a text line, while the export command composes the line first and cuts the slots out of it. Both
 * then pass through the same file check and argument vector, but the graph gets the whole terminal
 * with the viewer hidden, and the export runs with its output captured and reported in a message
 * box. The ranges come from the shared g_mgr and g_lv, so the filter must be set before an export.
 */
#include "mgr/logview/launch.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/freq_record.h"
#include "mgr/logview/logview_state.h"
#include "mgr/logview/viewer_fields.h"
#include "mgr/logview/viewer_window.h"
#include "pc/checked_format.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/cp866.h"
#include "textui/msg_box.h"
#include "textui/screen.h"

namespace {

// program_beside writes through a bare pointer with this bound, so every buffer passed to it must
// be this long.
constexpr int PROGRAM_PATH_SIZE = 128;

// The program beside tirvamgr: name.exe as on DOS, or the bare name this PC builds.
bool program_beside(const char* dir, const char* base, char* path) {
  static constexpr FormatOf<const char*, const char*> FORMS[] = {"%s%s.exe", "%s%s"};
  for (const auto& form : FORMS) {
    checked_snprintf(path, PROGRAM_PATH_SIZE, form, dir, base);
    dos::FindData fd;
    // A directory of the same name does not count as the program, so the search goes on to the
    // next form.
    if (dos::dos_find_first(path, dos::ATTR_READONLY | dos::ATTR_HIDDEN | dos::ATTR_SYSTEM | dos::ATTR_ARCHIVE, &fd) ==
            0 &&
        !(fd.attr & dos::ATTR_DIRECTORY))
      return true;
  }
  return false;
}

// Room for the program, the six arguments a LaunchCommand can hold and a closing null, which the
// zero initialisation supplies.
struct Argv {
  const char* words[8] = {};
};

// The words point into program and c without copying, so both must outlive the returned vector.
Argv argv_of(const char* program, const LaunchCommand& c) {
  Argv a;
  a.words[0] = program;
  for (int i = 0; i < c.argc; ++i) a.words[i + 1] = c.args[i];
  return a;
}

// Runs the program with the command's arguments, the terminal handed back meanwhile.
// Whatever the program answers is ignored, as the command interpreter's was.
void run_beside(const char* base, const LaunchCommand& c) {
  char program[PROGRAM_PATH_SIZE];
  // A missing program is passed over silently, before the terminal is suspended, so suspend and
  // resume stay paired.
  if (!program_beside(g_mgr.programDir, base, program)) return;
  Argv a = argv_of(program, c);
  pc::machine_suspend_terminal();
  dos::dos_exec(program, a.words);
  pc::machine_resume_terminal();
}

// The lines a program wrote, without the last line end.
std::string lines_of(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Runs the drawing export with the viewer's screen kept, and says on it how it went:
// the drawings it wrote, what went wrong in its own words, or that it is not there.
void run_export(const LaunchCommand& c) {
  char program[PROGRAM_PATH_SIZE];
  if (!program_beside(g_mgr.programDir, "tirvadrw", program)) {
    msg_box(MSG_CONTINUE_CANCEL, "Нет программы tirvadrw в каталоге\n%s"_cp, g_mgr.programDir);
    return;
  }
  Argv a = argv_of(program, c);
  std::string output;
  const int status = dos::dos_exec_capture(program, a.words, &output);
  const std::string said = lines_of(output);
  // A negative status means the program never started; zero means its output names the drawings.
  // For other codes its own words are shown, and the bare code only when it said nothing.
  if (status < 0)
    msg_box(MSG_CONTINUE_CANCEL, "Не могу запустить программу\n%s"_cp, program);
  else if (status == 0)
    msg_box(MSG_WARNING | MSG_CONTINUE_CANCEL, "Рисунок записан:\n%s"_cp, said.c_str());
  else if (!said.empty())
    msg_box(MSG_CONTINUE_CANCEL, "%s", said.c_str());
  else
    msg_box(MSG_CONTINUE_CANCEL, "Программа tirvadrw закончилась с кодом %d"_cp, status);
}

void hide_screens() {
  win_hide(&g_lv.viewer);
  win_hide(&g_mgr.background);
}

// The reverse order of hide_screens, so the viewer is drawn after the background.
void show_screens() {
  win_show(&g_mgr.background);
  win_show(&g_lv.viewer);
}

}  // namespace

uint32_t filter_mhz(uint16_t period) { return period ? uint32_t(period_to_mhz(period)) : 99999u; }

void graph_command(const char* programDir, const ViewerState& v, const Settings& s, LaunchCommand* c) {
  std::snprintf(c->args[0], sizeof c->args[0], "%02u/%02u/%04u", v.startDate.day, v.startDate.month, v.startDate.year);
  std::snprintf(c->args[1], sizeof c->args[1], "%02u:%02u:%02u", v.startTime.hour, v.startTime.minute,
                v.startTime.second);
  std::snprintf(c->args[2], sizeof c->args[2], "%02u/%02u/%04u", v.endDate.day, v.endDate.month, v.endDate.year);
  std::snprintf(c->args[3], sizeof c->args[3], "%02u:%02u:%02u", v.endTime.hour, v.endTime.minute, v.endTime.second);
  std::snprintf(c->args[4], sizeof c->args[4], "%.2f", filter_hz(s.upperThrPeriod));
  std::snprintf(c->args[5], sizeof c->args[5], "%.2f", filter_hz(s.lowerThrPeriod));
  c->argc = 6;
  std::snprintf(c->text, sizeof c->text, "%stirvaplt.exe %s %s %s %s %s %s", programDir, c->args[0], c->args[1],
                c->args[2], c->args[3], c->args[4], c->args[5]);
}

// The end comes before the start, and the smallest period before the largest, which puts the
// highest frequency first.
void export_command(const DayDate& endDate, uint32_t startTicks, uint32_t endTicks, const Settings& s,
                    LaunchCommand* c) {
  char date[24];
  date_text(endDate, date, sizeof date);
  std::snprintf(c->text, sizeof c->text, "tirvadrw.exe %s %lu %lu %lu %lu", date, (unsigned long)endTicks,
                (unsigned long)startTicks, (unsigned long)filter_mhz(s.filterMinPeriod),
                (unsigned long)filter_mhz(s.filterMaxPeriod));
  // The arguments are the words of that line after the program name.
  c->argc = 0;
  // Runs of blanks count as one separator: "tirvadrw.exe 05.03.2024  900 0 50505 49000" gives five
  // arguments, the first "05.03.2024". The argc test keeps the writes inside args, and after the
  // last word e is null, which ends the loop.
  const char* p = std::strchr(c->text, ' ');
  while (p && c->argc < 6) {
    while (*p == ' ') ++p;
    if (!*p) break;
    const char* e = std::strchr(p, ' ');
    int n = e ? int(e - p) : int(std::strlen(p));
    std::snprintf(c->args[c->argc++], sizeof c->args[0], "%.*s", n, p);
    p = e;
  }
}

int launch_graph() {
  hide_screens();
  LaunchCommand c;
  graph_command(g_mgr.programDir, g_mgr.viewer, g_mgr.settings, &c);
  run_beside("tirvaplt", c);
  show_screens();
  return 1;
}

int compose_export_command() {
  LaunchCommand c;
  export_command(g_mgr.viewer.endDate, g_lv.filter.startTicks, g_lv.filter.endTicks, g_mgr.settings, &c);
  std::snprintf(g_lv.exportLine, sizeof g_lv.exportLine, "%s", c.text);
  // Hidden and shown again before the run, not around it as in launch_graph, so the viewer is on
  // the screen while the export works.
  hide_screens();
  show_screens();
  run_export(c);
  return 1;
}
