/*
 * Measures how long the frequency stayed at or below the horizontal cursor's level in the shown
 * time range, and writes the result to a report file and the status line. The records are read
 * again from the day files, not from the column summaries. One DipTotals passes through the days
 * in order, so a dip that runs over midnight stays open into the next file. Offsets are
 * centiseconds from the start of the view, not times of day.
 */
#include "graph/dip_report.h"

#include <cstdio>
#include <cstring>

#include "common/day_file_reader.h"
#include "graph/cursors.h"
#include "graph/graph_state.h"
#include "graph/load_columns.h"
#include "pc/checked_format.h"
#include "pc/cp866.h"
#include "pc/dos.h"

namespace {

// progress_mark picks its colour from the count divided by 1000, so each mark at this interval
// takes the next colour.
constexpr uint32_t MARK_EVERY = 1000;

struct DipTotals {
  uint32_t view = 0;      // all completed dips of the view
  uint32_t atCursor = 0;  // the first dip ending right of the vertical cursor
  uint32_t dipStart = 0;  // offset where the open dip began; 0: none open
  uint32_t counter = 0;   // records handled, for the progress mark
  uint32_t nextMark = 0;
  int64_t lastOff = 0;  // offset of the last record looked at
};

void write_text(int handle, const char* text) {
  if (handle >= 0) dos::dos_write(handle, text, uint32_t(std::strlen(text)));
}

// Opens the report for appending; creates it only when it is not there (never truncates).
int open_report(const char* path) {
  int h = dos::dos_open(path, dos::OPEN_READWRITE);
  if (h < 0 && dos::dos_error() == dos::ERR_FILE_NOT_FOUND) h = dos::dos_create(path, 0);
  if (h >= 0) dos::dos_seek(h, 0, dos::SEEK_FROM_END);
  return h;
}

// Both ends are offsets from the start of the view; the third column is their difference.
void dip_line(int report, uint32_t from, uint32_t to) {
  char a[16], b[16], d[16], line[64];
  format_offset(a, sizeof a, from);
  format_offset(b, sizeof b, to);
  format_offset(d, sizeof d, to - from);
  std::snprintf(line, sizeof line, "          %s - %s   %s\r\n", a, b, d);
  write_text(report, line);
}

// One day file: its header, a line per completed dip, its total.
void report_day(int report, int32_t dayNumber, int64_t base, int64_t span, float threshold, DipTotals* t) {
  GraphView& v = g_graph.view;
  DateTime date{};
  date_from_day_number(dayNumber, &date);
  char path[PATH_MAX_DOS + 1], line[96];
  day_file_path(path, sizeof path, v.data_dir, date);
  DayFileReader* r = &g_graph.reader;
  // A day without a readable file gets no header and leaves the totals alone, so a dip open before
  // it runs on through the gap.
  if (day_reader_open(r, path, dos::OPEN_READ | dos::SHARE_COMPAT) != 0) return;
  checked_snprintf(line, sizeof line, "%02d.%02d.%04d               Время аварийной частоты - %5.2f Гц\r\n"_cp,
                   date.day, date.month, date.year, double(threshold));
  write_text(report, line);
  uint32_t dayTotal = 0;
  const uint8_t* recs = nullptr;
  int32_t n;
  bool past = false;
  while (!past && (n = day_reader_next_block(r, &recs)) > 0) {
    for (int32_t i = 0; i < n; ++i, recs += sizeof(FreqRecord)) {
      // nextMark starts at 0, so the first record draws the mark at once.
      if (t->counter == t->nextMark) {
        progress_mark(t->counter);
        t->nextMark += MARK_EVERY;
      }
      FreqRecord rec = freq_record_from_bytes(recs);
      int64_t off = base + int64_t(ticks_to_cs(rec.ticks));
      // On the first day, records from before the start of the view are passed over; they count
      // only for the progress mark.
      if (off < 0) {
        t->counter++;
        continue;
      }
      t->lastOff = off;
      if (off > span) {  // records are in time order: the rest of the file is later still
        past = true;
        break;
      }
      uint32_t column = uint32_t(off) / v.cs_per_column;
      t->counter++;
      // An offset equal to span passes the test above but lies in column 600, one past the last;
      // lastOff has taken it already.
      if (column >= uint32_t(COLUMNS)) continue;
      float f = period_frequency(rec.periodUs);
      // A period without voltage reads as 0.0 Hz and so belongs to a dip. The first record above
      // the threshold ends the dip, and its offset is the end of the duration.
      if (f > threshold) {
        if (t->dipStart != 0) {
          uint32_t duration = uint32_t(off) - t->dipStart;
          dip_line(report, t->dipStart, uint32_t(off));
          dayTotal += duration;
          t->view += duration;
          // With the vertical cursor parked at -1, the first completed dip qualifies.
          if (v.cursor_column < int(column) && t->atCursor == 0) t->atCursor = duration;
          t->dipStart = 0;
        }
      } else if (t->dipStart == 0) {
        t->dipStart = uint32_t(off);
      }
    }
  }
  day_reader_close(r);
  char total[16];
  format_offset(total, sizeof total, dayTotal);
  std::snprintf(line, sizeof line, "%38s%s\r\n", "", total);
  write_text(report, line);
}

}  // namespace

// For example, 372345 cs is 1 h, 2 min and 3.45 s, giving " 1:02:03.45".
void format_offset(char* out, int size, uint32_t cs) {
  std::snprintf(out, size_t(size), "%2u:%02u:%02u.%02u", cs / 360000 % 24, cs / 6000 % 60, cs / 100 % 60, cs % 100);
}

// Once a larger unit is shown, the smaller ones follow even when zero. 5 cs gives only ".05 сек.
// ", and zero gives the bare unit. Unlike in format_offset, the hours are not reduced modulo 24.
void append_duration_parts(char* out, int size, uint32_t x) {
  uint32_t h = x / 360000, m = x / 6000 % 60, s = x / 100 % 60, c = x % 100;
  size_t used = std::strlen(out);
  auto add = [&](PartialFormatOf<long> fmt, long value) {  // " сек." leaves the value unused
    if (used < size_t(size)) used += size_t(checked_snprintf(out + used, size_t(size) - used, fmt, value));
    // Holding used at size keeps the subtraction in the next call from wrapping round; later parts
    // are then dropped.
    if (used > size_t(size)) used = size_t(size);
  };
  if (h != 0) add("%ld ч. "_cp, long(h));
  if (h != 0 || m != 0) add("%02ld мин. "_cp, long(m));
  if (h != 0 || m != 0 || s != 0) add("%02ld", long(s));
  if (x != 0)
    add(".%02ld сек. "_cp, long(c));
  else
    add(" сек."_cp, 0);
}

void write_dip_report() {
  GraphView& v = g_graph.view;
  if (v.cursor_row == -1) return;
  // Rows count upwards from the bottom of the view: row 150 at 0.01 Hz per pixel over 48.0 Hz
  // gives 49.50 Hz.
  float threshold = float(v.cursor_row) * v.hz_per_pixel + v.view_min_hz;
  int report = open_report(v.report_path);  // -1: the lines are lost, the result still shows

  DateTime end = offset_by_centiseconds(uint32_t(COLUMNS) * v.cs_per_column, v.start);
  uint32_t span = 0;
  centiseconds_between(end, v.start, &span);
  int32_t first = day_number(v.start), last = day_number(end);
  int64_t startCs = time_of_day_cs(v.start);
  DipTotals t;
  for (int32_t d = first; d <= last; ++d)
    report_day(report, d, int64_t(d - first) * CS_PER_DAY - startCs, span, threshold, &t);
  // Such a dip enters only the totals of the status line; it gets no line in the report.
  if (t.dipStart != 0) {  // still open at the end: counted up to the last record seen
    uint32_t duration = uint32_t(t.lastOff) - t.dipStart;
    t.view += duration;
    if (v.cursor_column < int64_t(t.lastOff / v.cs_per_column) && t.atCursor == 0) t.atCursor = duration;
  }
  progress_mark_erase();

  char status[128];
  checked_snprintf(status, sizeof status, "%5.2f Гц tпров.сум="_cp, double(threshold));
  append_duration_parts(status, sizeof status, t.view);
  if (t.atCursor != 0) {
    std::strncat(status, " tпров.сок="_cp, sizeof status - std::strlen(status) - 1);
    append_duration_parts(status, sizeof status, t.atCursor);
  }
  set_status_text(status);
  if (report >= 0) dos::dos_close(report);
}
