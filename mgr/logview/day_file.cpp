#include "mgr/logview/day_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/day_file_reader.h"
#include "mgr/logview/logview_state.h"
#include "mgr/logview/viewer_fields.h"
#include "mgr/resident/resident.h"
#include "mgr/shell/deadlines.h"
#include "mgr/shell/mgr_state.h"
#include "mgr/shell/paths.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "textui/msg_box.h"

namespace {

constexpr int64_t REC = 6;
constexpr int WAIT_ROW = 21, WAIT_COL = 30;

// "Ждите..." while a fetch has to look at many records.
void wait_notice_show() {
  if (g_lv.waitShown) return;
  g_lv.waitShown = true;
  if (g_lv.viewer.shown) win_write_at(&g_lv.viewer, WAIT_ROW, WAIT_COL, "Ждите..."_cp, 0x8E);
}

void wait_notice_erase() {
  g_lv.waitShown = false;
  if (g_lv.viewer.shown) win_write_at(&g_lv.viewer, WAIT_ROW, WAIT_COL, "        ", 0x00);
}

// Reads records of the open day file one seek and one six-byte read at a time and applies
// the filter; the record last read is kept for the answer.
class RecordReader {
 public:
  RecordReader() : handle_(g_lv.cursor.handle), filter_(g_lv.filter) {}
  ~RecordReader() {
    g_lv.examined += examined_;
    g_lv.record = record_;
  }
  // 1 passes, 0 does not, -1 no record there.
  int examine(int64_t off) {
    ++examined_;
    if (off < 0 || day_file_seek(handle_, uint64_t(off)) != 0) return -1;
    uint8_t b[REC];
    if (dos::dos_read(handle_, b, REC) != REC) return -1;
    record_ = freq_record_from_bytes(b);
    return record_passes(filter_, record_) ? 1 : 0;
  }

 private:
  const int handle_;
  const RecordFilter filter_;
  uint32_t examined_ = 0;
  FreqRecord record_{};
};

// The n-th passing record forward from the current one (the current one is number 0).
int64_t scan_forward(int32_t n) {
  const int64_t cur = g_lv.cursor.offset, len = g_lv.cursor.length;
  if (cur + REC * n >= len) return -1;
  RecordReader r;
  const int64_t emptyEnd = g_lv.cursor.knownEmpty * REC;
  int32_t k = 0;
  for (int64_t off = cur;; off += REC) {
    if (off < emptyEnd) {
      off = emptyEnd;  // nothing passes before it
      wait_notice_show();
    }
    if (off > len) return -1;
    int e = r.examine(off);
    if (e < 0) return -1;
    if (e && k++ == n) return off;
    if (off == cur) wait_notice_show();
  }
}

// The n-th passing record backward (n < 0); from offset 0 it wraps to the last record.
int64_t scan_backward(int32_t n) {
  DayFileCursor& c = g_lv.cursor;
  const int64_t need = -REC * int64_t(n);
  if (need > c.offset) {
    if (c.offset != 0) return -1;
    int64_t end = dos::dos_seek(c.handle, 0, dos::SEEK_FROM_END);
    end -= end % REC;  // a record still being written is not one yet
    if (end < REC) return -1;
    c.offset = end - REC;
    if (need > c.offset) return -1;
  }
  const int64_t cur = c.offset, count = c.count;
  RecordReader r;
  int32_t k = 0;
  const int64_t emptyEnd = c.knownEmpty * REC;
  for (int64_t i = 0;; ++i) {
    if (REC * i > cur || i >= count) return -1;
    int64_t off = cur - REC * i;
    if (off < emptyEnd) return -1;  // nothing passes below it
    int e = r.examine(off);
    if (e < 0) return -1;
    if (e && k-- == n) return off;
    if (i == 0) wait_notice_show();
  }
}

// The n-th passing record (n <= 0) counted back from the last whole record of the file.
int64_t scan_from_end(int32_t n, int32_t* position) {
  DayFileCursor& c = g_lv.cursor;
  const int64_t count = c.count, whole = count * REC;  // a torn record at the end is left out
  if (REC * (1 - int64_t(n)) > whole) return -1;
  wait_notice_show();
  RecordReader r;
  int32_t k = 0;
  int64_t off = whole;
  const int64_t emptyEnd = c.knownEmpty * REC;
  for (int64_t i = 0; i < count; ++i) {
    off -= REC;
    if (off < emptyEnd) {
      off = 0;  // nothing passes below it: the scan ends as if it had read down to record 0
      break;
    }
    int e = r.examine(off);
    if (e < 0) {
      c.offset = off;
      return -1;
    }
    if (!e) continue;
    if (off > c.lastMatch) c.lastMatch = off;
    if (k-- == n) {
      c.offset = off;
      return off;
    }
  }
  c.offset = off;
  if (k == 0) c.knownEmpty = c.count;
  if (position) *position = 0;
  return -1;
}

// The first passing record from record index n on (backward when n is negative).
int64_t scan_from_start(int32_t n) {
  if (g_lv.cursor.length == 0) return -1;
  wait_notice_show();
  RecordReader r;
  DayFileCursor& c = g_lv.cursor;
  const int64_t step = n < 0 ? -1 : 1;
  int64_t idx = n;
  if (idx >= 0 && idx < c.knownEmpty) idx = c.knownEmpty;  // nothing passes before it
  const bool fromEmpty = idx >= 0 && idx <= c.knownEmpty;
  for (;; idx += step) {
    int e = r.examine(REC * idx);
    if (e < 0) break;
    if (e) return REC * idx;
  }
  if (fromEmpty) c.knownEmpty = idx;
  return -1;
}

int32_t position_value(int64_t off) {
  const DayFileCursor& c = g_lv.cursor;
  int64_t d = c.lastMatch > 0 ? c.lastMatch + REC : c.length;
  if (d <= 0) d = off + REC;  // the file grew from empty: the record is the end
  int64_t v = (off + REC) * g_lv.tableRows / d;
  if (v == 0 && off != 0) v = 1;
  return int32_t(v > INT32_MAX ? INT32_MAX : v);  // only limited to the table when drawn
}

}  // namespace

void filter_set(uint32_t startTicks, uint32_t endTicks) {
  g_lv.cursor.knownEmpty = 0;
  g_lv.filter.startTicks = startTicks;
  g_lv.filter.endTicks = endTicks;
  g_lv.filter.filterMaxPeriod = g_mgr.settings.filterMaxPeriod;
  g_lv.filter.filterMinPeriod = g_mgr.settings.filterMinPeriod;
}

int open_day_file(int reopen) {
  DayFileCursor& c = g_lv.cursor;
  res_flush();
  const int64_t remembered = c.length;
  deadline_arm(uint16_t(g_mgr.settings.tableRefreshSec * DEADLINE_TICKS_PER_SECOND), DEADLINE_REFRESH);
  if (c.handle > 0) dos::dos_close(c.handle);
  c.offset = 0;

  ++g_lv.opens;
  c.handle = dos::dos_open(g_mgr.dayFilePath, dos::OPEN_READ | dos::SHARE_DENY_NONE);
  if (c.handle < 5) {
    // Files get handles from 5 on; anything lower is no day file.
    c.handle = -1;
    char name[sizeof g_mgr.dayFilePath] = {};
    if (path_split(g_mgr.dayFilePath, nullptr, name) < 0) {
      const char* sep = std::strrchr(g_mgr.dayFilePath, '\\');
      std::snprintf(name, sizeof name, "%s", sep ? sep + 1 : g_mgr.dayFilePath);
    }
    // A day file that is there but may not be read is no missing one.
    const int answer = dos::dos_error() == dos::ERR_ACCESS_DENIED
                           ? msg_box(MSG_CONTINUE_CANCEL, "Нет доступа к файлу %s (чтение запрещено)"_cp, name)
                           : msg_box(MSG_CONTINUE_CANCEL, "Нет файла %s для требуемой даты"_cp, name);
    return answer == MSG_ANSWER_LEFT ? FOCUS_START_DAY : FOCUS_PICKER;
  }
  int64_t len = dos::dos_file_length(c.handle);
  c.length = len > 0 ? len : 0;
  if (reopen == 1 && c.length == remembered) return OPEN_UNCHANGED;
  c.count = c.length / REC;
  c.lastMatch = 0;
  c.knownEmpty = 0;
  return OPEN_OK;
}

void close_day_file() {
  if (g_lv.cursor.handle > 0) dos::dos_close(g_lv.cursor.handle);
  g_lv.cursor.handle = -1;
}

int fetch_record(const char** row, int mode, int32_t n, int32_t* position) {
  if (g_lv.cursor.handle < 0) return -1;
  if (mode == FETCH_FROM_END && n > 0) return -1;

  int64_t off;
  switch (mode) {
    case FETCH_FROM_START: off = scan_from_start(n); break;
    case FETCH_FROM_END: off = scan_from_end(n, position); break;
    default: off = n >= 0 ? scan_forward(n) : scan_backward(n); break;
  }
  if (off < 0) {
    wait_notice_erase();
    return -1;
  }

  g_lv.cursor.offset = off;
  if (off == 0) g_lv.flags.atTop = true;
  format_row(g_lv.record, Thresholds{g_mgr.settings.upperThrPeriod, g_mgr.settings.lowerThrPeriod}, &g_lv.row);
  if (position) *position = position_value(off);
  if (g_lv.waitShown) wait_notice_erase();
  *row = g_lv.row.text;
  return g_lv.row.length;
}
