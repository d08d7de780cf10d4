/*
 * Turns the command line into a ReportRequest. parse_report_arguments lets getopt_long walk the
 * words and hands each one to take, which stores the value or gives the reason for refusing it.
 * Checks that need more than one argument, such as the order of the dates, wait until the walk is
 * over. After a failure the request may be half filled.
 */
#include "report/command_line.h"

#include <getopt.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "pc/cp866.h"

const char* const REPORT_USAGE_TEXT =
    "Вызов: tirvarep дд.мм.гггг [дд.мм.гггг] [--csv ПАПКА] [--pdf ФАЙЛ] [--nominal 50|60]\n"
    "       [--area CE|GB] [--events-beyond мГц] [--rocof-beyond Гц/с] [--grid-time-from дд.мм.гггг]\n"_cp;

namespace {

constexpr double MAX_EVENTS_BEYOND_MHZ = 10000, MAX_ROCOF_HZ_PER_S = 100;

// A positive decimal number up to max.
bool parse_positive(const char* s, double max, double* out) {
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  // Refuses an empty word, trailing characters and, through !(v > 0), NaN as well; infinity fails
  // against max. *out keeps its default on refusal.
  if (!*s || *end || !(v > 0) || v > max) return false;
  *out = v;
  return true;
}

// Starts above the range of a char, so no option code can meet 1, ':' or '?' from getopt_long.
enum Code : int { CSV = 0x100, PDF, NOMINAL, AREA, EVENTS, ROCOF, GRID_FROM };
const option OPTIONS[] = {
    {"csv", required_argument, nullptr, CSV},
    {"pdf", required_argument, nullptr, PDF},
    {"nominal", required_argument, nullptr, NOMINAL},
    {"area", required_argument, nullptr, AREA},
    {"events-beyond", required_argument, nullptr, EVENTS},
    {"rocof-beyond", required_argument, nullptr, ROCOF},
    {"grid-time-from", required_argument, nullptr, GRID_FROM},
    {nullptr, 0, nullptr, 0},
};
// '-': words that are no option come back in their place as code 1; ':' a missing value.
constexpr const char* SHORT_OPTIONS = "-:";
constexpr int POSITIONAL = 1;

// The constant false lets a caller write "ok || refuse(...)" and return the result directly.
bool refuse(std::string* why, std::string text) {
  *why = std::move(text);
  return false;
}

bool take(ReportRequest* r, int code, const char* value, int* dates, std::string* why) {
  switch (code) {
    case POSITIONAL: {
      // *dates counts the dates stored so far: 0 fills first, 1 fills last, and a third is
      // refused.
      if (*dates == 2) return refuse(why, std::string("one date too many: ") + value);
      if (!civil_parse_dotted(value, *dates == 0 ? &r->first : &r->last))
        return refuse(why, std::string("not a date DD.MM.YYYY: ") + value);
      ++*dates;
      return true;
    }
    case CSV: r->csvDir = value; return !r->csvDir.empty() || refuse(why, "--csv needs a folder");
    case PDF: r->pdfPath = value; return !r->pdfPath.empty() || refuse(why, "--pdf needs a file");
    case NOMINAL:
      if (std::strcmp(value, "50") && std::strcmp(value, "60")) return refuse(why, "--nominal takes 50 or 60");
      r->nominalHz = std::atoi(value);
      return true;
    case AREA: r->area = area_rule(value); return r->area || refuse(why, "--area takes CE or GB");
    case EVENTS:
      return parse_positive(value, MAX_EVENTS_BEYOND_MHZ, &r->eventsBeyondMhz) ||
             refuse(why, "--events-beyond takes millihertz above 0");
    case ROCOF:
      return parse_positive(value, MAX_ROCOF_HZ_PER_S, &r->rocofBeyondHzPerS) ||
             refuse(why, "--rocof-beyond takes Hz/s above 0");
    case GRID_FROM:
      r->gridFromGiven = true;
      return civil_parse_dotted(value, &r->gridFrom) || refuse(why, std::string("not a date DD.MM.YYYY: ") + value);
  }
  return refuse(why, "unknown option");
}

}  // namespace

int parse_report_arguments(int argc, const char* const* argv, ReportRequest* r, std::string* why) {
  *r = ReportRequest{};
  // With glibc, 0 rather than 1 makes getopt start over completely and read the leading '-' of the
  // short options again.
  optind = 0;  // afresh
  opterr = 0;
  int dates = 0;
  char* const* args = const_cast<char* const*>(argv);  // '-': getopt permutes nothing
  for (;;) {
    // The word about to be read, noted before getopt_long moves optind on, so the messages below
    // name the right one. On the first round optind is still 0, which stands for word 1.
    const int at = optind > 0 ? optind : 1;
    const int code = getopt_long(argc, args, SHORT_OPTIONS, OPTIONS, nullptr);
    if (code == -1) break;
    if (code == ':') return refuse(why, std::string(argv[at]) + " needs a value"), -1;
    if (code == '?') return refuse(why, std::string("unknown argument: ") + argv[at]), -1;
    if (!take(r, code, optarg, &dates, why)) return -1;
  }
  // Words are left here after "--", which ends the walk; even a valid date behind it is refused.
  if (optind < argc) return refuse(why, std::string("unknown argument: ") + argv[optind]), -1;
  if (dates == 0) return refuse(why, "a date is needed"), -1;
  if (dates == 1) r->last = r->first;
  if (civil_days(r->last) < civil_days(r->first)) return refuse(why, "the last day comes before the first"), -1;
  // The start may lie before the range or inside it, just not after its last day.
  if (r->gridFromGiven && civil_days(r->gridFrom) > civil_days(r->last))
    return refuse(why, "--grid-time-from lies after the range"), -1;
  return 0;
}
