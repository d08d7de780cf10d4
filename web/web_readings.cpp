/*
 * Turns a span of time into CSV or JSON text, a piece at a time. web_readings_open lists the days
 * the span touches, each with its range of ticks, and puts the head of the answer into pending.
 * Each web_readings_next drops the text handed out before, has render_more fill pending from the
 * day files and copies out what fits. The stream object carries the open file, the undecoded bytes
 * and the unsent text from call to call.
 */
#include "web/web_readings.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "common/freq_record.h"

namespace web {
namespace {

constexpr size_t READ_BYTES = 4096 * sizeof(FreqRecord);
constexpr size_t RENDER_AT_LEAST = 32 * 1024;  // rendered ahead of each hand-out
constexpr int64_t SECONDS_PER_DAY = 86400;

// The first tick count at or after s seconds of the day.
uint32_t first_tick_of(int64_t s) { return uint32_t((uint64_t(s) * 1193180 + 65535) / 65536); }

void format_time(const CivilDate& d, uint32_t ticks, char* out, size_t size) {
  uint64_t cs = ticks_to_centiseconds(ticks);
  // Hours are not taken modulo 24, so ticks past midnight by the tick clock print as hour 24.
  // 4320005 centiseconds give 12:00:00.05.
  std::snprintf(out, size, "%04d-%02d-%02dT%02u:%02u:%02u.%02u", d.year, d.month, d.day, unsigned(cs / 360000),
                unsigned(cs / 6000 % 60), unsigned(cs / 100 % 60), unsigned(cs % 100));
}

void render_record(WebReadingsStream& s, const CivilDate& d, const FreqRecord& r) {
  char time[32], row[96];
  format_time(d, r.ticks, time, sizeof time);
  // Neither value has a frequency: CSV leaves the field empty, JSON writes null. Only
  // PERIOD_NO_VOLTAGE sets the last CSV column, so a period of 0 ends its row in "0,,0".
  bool real = r.periodUs != 0 && r.periodUs != PERIOD_NO_VOLTAGE;
  char hz[24] = "";
  if (real) std::snprintf(hz, sizeof hz, "%.4f", period_to_hz(r.periodUs));
  int n;
  if (s.format == WEB_FORMAT_CSV) {
    n = std::snprintf(row, sizeof row, "%s,%u,%s,%d\n", time, unsigned(r.periodUs), hz,
                      r.periodUs == PERIOD_NO_VOLTAGE ? 1 : 0);
  } else {
    n = std::snprintf(row, sizeof row, "%s[\"%s\",%u,%s]", s.first ? "" : ",", time, unsigned(r.periodUs),
                      real ? hz : "null");
  }
  s.first = false;
  s.pending.append(row, size_t(n));
}

// Renders more of the answer into pending; false at the end (or a read error: ended).
int render_more(WebReadingsStream& s) {
  while (s.pending.size() - s.pendingHead < RENDER_AT_LEAST) {
    if (s.day >= s.days.size()) {
      if (s.ended) return 0;
      if (s.format == WEB_FORMAT_JSON) s.pending += "]}\n";
      s.ended = true;
      return 1;
    }
    WebReadingsStream::Day& day = s.days[s.day];
    if (s.fd < 0) {
      s.fd = open(day.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      s.bufHead = s.bufValid = 0;
      if (s.fd < 0) {  // a day without a file has no readings
        ++s.day;
        continue;
      }
    }
    // A read may end inside a record: its first bytes move to the front and the next read
    // completes it. Bytes short of a record at the end of the file are dropped.
    if (s.bufValid - s.bufHead < sizeof(FreqRecord)) {
      std::memmove(s.buf.data(), s.buf.data() + s.bufHead, s.bufValid - s.bufHead);
      s.bufValid -= s.bufHead;
      s.bufHead = 0;
      ssize_t got = read(s.fd, s.buf.data() + s.bufValid, s.buf.size() - s.bufValid);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) {
        close(s.fd);
        s.fd = -1;
        ++s.day;
        continue;
      }
      s.bufValid += size_t(got);
      continue;
    }
    while (s.bufValid - s.bufHead >= sizeof(FreqRecord) && s.pending.size() - s.pendingHead < RENDER_AT_LEAST) {
      FreqRecord r = freq_record_from_bytes(s.buf.data() + s.bufHead);
      s.bufHead += sizeof(FreqRecord);
      // Records outside the range are skipped without ending the scan, so the file's order does
      // not matter here.
      if (r.ticks >= day.ticksFrom && r.ticks < day.ticksTo) render_record(s, day.date, r);
    }
  }
  return 1;
}

}  // namespace

std::string web_tick_time(const CivilDate& d, uint32_t ticks) {
  char t[32];
  format_time(d, ticks, t, sizeof t);
  return t;
}

void web_readings_open(WebReadingsStream& s, const std::string& dDir, const WebReadingsQuery& q) {
  // The assignment below would lose a descriptor still open from an earlier query.
  web_readings_close(s);
  s = WebReadingsStream{};
  s.format = q.format;
  s.buf.resize(READ_BYTES);
  int64_t from = web_moment_seconds(q.from), to = web_moment_seconds(q.to);
  for (int64_t day = civil_days(q.from.date).count(); day * SECONDS_PER_DAY < to; ++day) {
    WebReadingsStream::Day d;
    d.date = civil_date_of(std::chrono::days(day));
    d.path = dDir + "/" + web_day_file_name(d.date);
    int64_t midnight = day * SECONDS_PER_DAY;
    // Rounded up to a whole tick: 1 s is 18.2 ticks, so a span from 00:00:01 starts at tick 19.
    // The end is rounded the same way, so adjoining spans neither share nor miss a reading.
    d.ticksFrom = from > midnight ? first_tick_of(from - midnight) : 0;
    // A day's last ticks (past 24:00:00 by the tick clock) belong to it up to its end.
    d.ticksTo = to - midnight >= SECONDS_PER_DAY ? UINT32_MAX : first_tick_of(to - midnight);
    s.days.push_back(d);
  }
  if (q.format == WEB_FORMAT_CSV) {
    s.pending = "time,period_us,frequency_hz,no_voltage\n";
  } else {
    char head[96];
    std::snprintf(head, sizeof head, "{\"from\":\"%04d-%02d-%02dT%02d:%02d:%02d\",", q.from.date.year,
                  q.from.date.month, q.from.date.day, q.from.seconds / 3600, q.from.seconds / 60 % 60,
                  q.from.seconds % 60);
    s.pending = head;
    std::snprintf(head, sizeof head, "\"to\":\"%04d-%02d-%02dT%02d:%02d:%02d\",\"readings\":[", q.to.date.year,
                  q.to.date.month, q.to.date.day, q.to.seconds / 3600, q.to.seconds / 60 % 60, q.to.seconds % 60);
    s.pending += head;
  }
}

long web_readings_next(WebReadingsStream& s, char* out, size_t max) {
  if (s.pendingHead > 0) {  // what was handed out goes
    s.pending.erase(0, s.pendingHead);
    s.pendingHead = 0;
  }
  // After a read error the text already rendered still goes out; -1 comes only once nothing is
  // left.
  if (render_more(s) < 0 && s.pendingHead == s.pending.size()) return -1;
  size_t n = std::min(max, s.pending.size() - s.pendingHead);
  std::memcpy(out, s.pending.data() + s.pendingHead, n);
  s.pendingHead += n;
  return long(n);
}

// The struct has no destructor, so an owner that stops before the end must call this. Calling it
// again does nothing.
void web_readings_close(WebReadingsStream& s) {
  if (s.fd >= 0) close(s.fd);
  s.fd = -1;
}

}  // namespace web
