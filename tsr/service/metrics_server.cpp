/*
 * Answers HTTP requests from three sources: the last published snapshot, the ring of single-cycle
 * readings and the day files on disk. Once metrics_start has made the ring, the recorder feeds the
 * first two through metrics_publish and metrics_cycle, which do nothing without it. The web server
 * calls answer for a request and feed for a tick. The mutex guards the snapshot and the grid
 * figures; the ring is used outside it, and feed keeps its position and last status with no lock.
 * metrics_stop ends the server before it drops the ring.
 */
#include "tsr/service/metrics_server.h"

#include <netinet/in.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/clock.h"
#include "web/web_assets.h"
#include "web/web_day.h"
#include "web/web_readings.h"
#include "web/web_request.h"

namespace tsr {
namespace {

constexpr const char* METRICS_TYPE = "text/plain; version=0.0.4; charset=utf-8";
constexpr int STATUS_EVERY_TICKS = 10;  // the status goes out at least once a second
// The page loads only from here and talks only to here.
constexpr const char* PAGE_POLICY =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; connect-src 'self'; "
    "frame-ancestors 'none'";

// The size in bytes, or -1 when the path is missing or is no regular file, so 0 can only mean an
// empty file.
int64_t file_bytes(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

// Copies under the lock, so that callers build their text without holding up metrics_publish.
MetricsSnapshot snapshot_now(MetricsServer& m) {
  std::lock_guard<std::mutex> hold(m.lock);
  return m.snapshot;
}

// Splits a decimal yyyymmdd: 20240307 gives 2024, 03 and 07, so "2024-03-07". The remainders keep
// the fields to 4, 2 and 2 digits, which always fit t. Day 0 gives an empty text.
std::string date_text(DateKey d) {
  char t[16];
  std::snprintf(t, sizeof t, "%04u-%02u-%02u", d / 10000u % 10000u, d / 100u % 100u, d % 100u);
  return d ? t : "";
}

web::WebStatus status_of(const MetricsServer& m, const MetricsSnapshot& s) {
  web::WebStatus st;
  st.station = m.site.station;
  st.nominalHz = m.site.nominalHz;
  // A threshold period of 0 is shown as 0 Hz and never reaches the conversion.
  st.upperHz = s.upperThrPeriod ? period_to_hz(s.upperThrPeriod) : 0;
  st.lowerHz = s.lowerThrPeriod ? period_to_hz(s.lowerThrPeriod) : 0;
  st.recordingOn = s.recordingOn;
  st.noInput = !s.voltagePresent;
  st.haveReading = s.haveReading;
  st.live = s.live;
  st.signalLevelRatio = s.signalLevelRatio;
  st.clockMeasured = s.clockMeasured;
  st.clockCorrectionRatio = s.clockCorrectionRatio;
  st.lastWriteOk = s.lastWriteOk;
  st.readingsRecorded = s.readingsRecorded;
  st.today = date_text(s.today);
  return st;
}

// The readings the ring holds from *next on, as events.
std::string live_events(MetricsServer& m, uint64_t* next) {
  std::vector<web::WebReading> got;
  // The position belongs to the caller: feed passes the server's lasting one, answer_live a local
  // one, so a new client's catch-up does not move the shared feed.
  web::web_live_take(*m.ring, next, got);
  std::string out;
  for (const web::WebReading& r : got) out += web::web_sse_reading(r);
  return out;
}

// Every tick of the server: the new readings, and the status when it changed or a
// second went by.
std::string feed(MetricsServer& m) {
  std::string out = live_events(m, &m.liveNext);
  std::string status = web::web_sse_status(status_of(m, snapshot_now(m)));
  // The tick is counted only when the status is unchanged, as || stops at the first true side. The
  // tenth unchanged tick in a row sends it again, ahead of that tick's readings.
  if (status != m.lastStatus || ++m.statusTicks >= STATUS_EVERY_TICKS) {
    out = status + out;
    m.lastStatus = std::move(status);
    m.statusTicks = 0;
  }
  return out;
}

void answer_asset(const web::WebAsset& a, web::WebReply& out) {
  out.contentType = a.contentType;
  out.staticBody = a.bytes;
  out.staticSize = a.size;
  // no-cache lets a browser keep its copy but makes it ask again before each use.
  out.headers.emplace_back("Cache-Control", "no-cache");
  out.headers.emplace_back("Content-Security-Policy", PAGE_POLICY);
}

void answer_day(MetricsServer& m, const web::WebTarget& t, web::WebReply& out) {
  web::WebDayQuery q;
  std::string why;
  if (web::web_day_query(t, q, &why) != web::WEB_PARSE_OK) return web::web_reply_text(out, 400, why + "\n");
  web::WebDayColumns d;
  if (web::web_day_read(m.site.dDir + "/" + web::web_day_file_name(q.date), q.columns, d) != 0)
    return web::web_reply_text(out, 500, std::string("the day file cannot be read: ") + std::strerror(errno) + "\n");
  web::web_reply_json(out, web::web_day_json(q.date, d));
}

void answer_readings(MetricsServer& m, const web::WebTarget& t, web::WebReply& out) {
  web::WebReadingsQuery q;
  std::string why;
  if (web::web_readings_query(t, q, &why) != web::WEB_PARSE_OK) return web::web_reply_text(out, 400, why + "\n");
  // Shared, because the callback in out.stream outlives this function and its copies must all
  // continue from one reading position.
  auto stream = std::make_shared<web::WebReadingsStream>();
  web::web_readings_open(*stream, m.site.dDir, q);
  out.contentType = q.format == web::WEB_FORMAT_CSV ? "text/csv; charset=utf-8" : "application/json";
  out.headers.emplace_back("Cache-Control", "no-store");
  out.stream = [stream](char* buf, size_t max) {
    long n = web::web_readings_next(*stream, buf, max);
    // The end and an error both close the stream; n still goes back, so the caller can tell them
    // apart.
    if (n <= 0) web::web_readings_close(*stream);
    return n;
  };
}

void answer_live(MetricsServer& m, web::WebReply& out) {
  out.events = true;
  // A new client starts with the status and the readings the ring still holds.
  uint64_t from = web::web_live_now(*m.ring);
  // Goes back half a ring, not a whole one, which leaves room before new cycles overwrite the
  // slots being read. The test comes first because the unsigned subtraction would wrap: with 256
  // slots, position 1000 starts at 872 and position 100 at 0.
  from = from > web::WebLiveRing::SLOTS / 2 ? from - web::WebLiveRing::SLOTS / 2 : 0;
  std::string recent = live_events(m, &from);
  out.body = web::web_sse_status(status_of(m, snapshot_now(m))) + recent;
}

void answer(MetricsServer& m, const web::WebRequest& req, web::WebReply& out) {
  const std::string& path = req.target.path;
  if (path == "/metrics") {
    out.contentType = METRICS_TYPE;
    out.body = metrics_page(m);
  } else if (const web::WebAsset* a = web::web_asset(path)) {
    answer_asset(*a, out);
  } else if (path == "/api/status") {
    web::web_reply_json(out, web::web_status_json(status_of(m, snapshot_now(m))));
  } else if (path == "/api/live") {
    answer_live(m, out);
  } else if (path == "/api/day") {
    answer_day(m, req.target, out);
  } else if (path == "/api/readings") {
    answer_readings(m, req.target, out);
  } else {
    web::web_reply_text(out, 404, "no such page: the metrics are at /metrics, the live page at /\n");
  }
}

}  // namespace

int metrics_parse_address(const std::string& text, MetricsAddress& out) {
  if (web::web_parse_address(text, METRICS_DEFAULT_HOST, out) != 0) return -1;
  const sockaddr_in* v4 = reinterpret_cast<const sockaddr_in*>(&out.addr);
  // Zero is the same in network byte order, so the port needs no conversion for this test.
  return v4->sin_port == 0 ? -1 : 0;  // sin6_port sits at the same place
}

// Everything the two callbacks use is set before web_server_start, since they can run as soon as
// it listens. They hold m by reference, so m must stay in place until metrics_stop.
int metrics_start(MetricsServer& m, const MetricsAddress& a, const MetricsSite& site) {
  m.site = site;
  m.eastOfUtc = pc::clock_standard_offset();
  live_grid_reset(m.grid, site.nominalHz);
  m.grid.gridTimeUs = site.gridTimeStartUs;
  m.grid.haveGridTime = site.gridTimeGiven;
  m.ring = std::make_unique<web::WebLiveRing>();
  m.liveNext = web::web_live_now(*m.ring);
  return web::web_server_start(
      m.web, a, web::WebLimits{}, [&m](const web::WebRequest& req, web::WebReply& out) { answer(m, req, out); },
      [&m] { return feed(m); });
}

void metrics_publish(MetricsServer& m, const MetricsSnapshot& s) {
  if (!m.ring) return;
  std::lock_guard<std::mutex> hold(m.lock);
  m.snapshot = s;
}

void metrics_cycle(MetricsServer& m, const Recorder& r, StandardMs moment) {
  if (!m.ring) return;
  web::WebReading reading;
  reading.standardMs = moment.time_since_epoch().count();
  reading.utcOffsetSec = int32_t(m.eastOfUtc.count());
  reading.noInput = r.liveNoInput != 0;
  reading.periodUs = r.livePeriodUs;
  // Pushed before the lock is taken, so a page being put together cannot delay the live reading.
  web::web_live_push(*m.ring, reading);
  std::lock_guard<std::mutex> hold(m.lock);
  live_grid_cycle(m.grid, reading.standardMs, !reading.noInput, r.livePeriodUs);
}

// Snapshot and grid figures are taken under one hold, so they belong together. The file size and
// the rendering come after it, so a slow disk does not hold up metrics_cycle.
std::string metrics_page(MetricsServer& m) {
  MetricsSnapshot s;
  {
    std::lock_guard<std::mutex> hold(m.lock);
    s = m.snapshot;
    s.grid = live_grid_take(m.grid);
  }
  return metrics_render(s, s.today ? file_bytes(day_file_path(m.site.dDir, s.today)) : -1);
}

// The order matters: the server's callbacks dereference the ring, so they must have ended before
// it goes. The lock does not cover the ring pointer, so this must not overlap metrics_publish or
// metrics_cycle.
void metrics_stop(MetricsServer& m) {
  web::web_server_stop(m.web);
  m.ring.reset();
}

}  // namespace tsr
