/*
 * Serves the sites' page and a small JSON API that reads the database. A request enters at handle,
 * which answers the page itself and otherwise sees to the PostgreSQL connection and passes the
 * target to api_answer. That function picks the statement by path, checks what PostgreSQL would
 * not refuse clearly, and leaves the reply to json_query. The connection in HttpServer is opened
 * by the first API request and used by the server's thread, so the server has to stop before it is
 * closed.
 */
#include "hub/http_server.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/fleet_message.h"
#include "hub/page.h"

namespace hub {
namespace {

constexpr unsigned HTTP_OK = 200, HTTP_BAD_REQUEST = 400, HTTP_NOT_FOUND = 404, HTTP_UNAVAILABLE = 503;
constexpr const char* EVENTS_DEFAULT = "20";
constexpr long EVENTS_MAX = 500;

// The database answers in JSON itself: one value in one row, or an error.
void json_query(PGconn* conn, const char* sql, const std::vector<const char*>& params, web::WebReply& out) {
  // A null entry in params arrives as SQL NULL, which the statements read as "not given".
  PGresult* r = PQexecParams(conn, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0);
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
    web::web_reply_json(out, PQgetvalue(r, 0, 0));
  } else {
    // Without a connection there is no SQLSTATE and state is null, which ends in the 503 below.
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    // Class 22: the arguments were no valid time or number.
    if (state && std::strncmp(state, "22", 2) == 0)
      web::web_reply_text(out, HTTP_BAD_REQUEST, "bad argument\n");
    else
      web::web_reply_text(out, HTTP_UNAVAILABLE, "the database does not answer\n");
  }
  PQclear(r);
}

// Periods are in microseconds and 1e9 / period gives mHz: 20000 becomes 50000, which is 50 Hz.
// json_agg over no rows is NULL, hence the coalesce to an empty list.
const char* const SITES_SQL = R"(
SELECT coalesce(json_agg(s ORDER BY site), '[]') FROM (
  SELECT site, online, station, source, version, nominal_hz, clock_synced, clock_error_us, status_at,
    last_message, last_utc, last_period_us,
    CASE WHEN last_period_us IS NULL THEN NULL ELSE round(1e9 / last_period_us) END AS last_mhz
  FROM sites) s
)";

// Sites side by side: each site's 1-s values between two moments, at most a day.
const char* const SECONDS_SQL = R"(
SELECT coalesce(json_object_agg(site, points), '{}') FROM (
  SELECT site, json_agg(json_build_array(
      (extract(epoch FROM utc) * 1000)::bigint,
      CASE WHEN max_period_us IS NULL THEN NULL ELSE round(1e9 / max_period_us) END,
      CASE WHEN n_valid = 0 THEN NULL ELSE round(1e9 * n_valid / sum_period_us) END,
      CASE WHEN min_period_us IS NULL THEN NULL ELSE round(1e9 / min_period_us) END) ORDER BY utc) AS points
  FROM readings_1s
  WHERE utc >= coalesce($2::timestamptz, now() - interval '10 min')
    AND utc < least(coalesce($3::timestamptz, now() + interval '1 min'),
                    coalesce($2::timestamptz, now() - interval '10 min') + interval '1 day')
    AND ($1::text IS NULL OR site = ANY (string_to_array($1, ',')))
  GROUP BY site) x
)";

// The limit counts events, not arrivals: the inner SELECT picks the highest event numbers, and
// every arrival of those events is returned.
const char* const EVENTS_SQL = R"(
SELECT coalesce(json_agg(e ORDER BY event_utc DESC), '[]') FROM (
  SELECT event_utc, json_agg(json_build_object('site', site, 'utc', utc, 'arrival', arrival,
      'delay_ms', round(extract(epoch FROM utc - event_utc) * 1000, 1), 'drop_mhz', drop_mhz)
      ORDER BY arrival) AS arrivals
  FROM event_arrivals
  WHERE event_no IN (SELECT DISTINCT event_no FROM event_arrivals ORDER BY event_no DESC LIMIT $1::integer)
  GROUP BY event_no, event_utc) e
)";

// For "a-1,b" the first comma is at 3 and gives "a-1"; the second search finds none, and substr
// cuts the oversized count at the end, giving "b".
bool sites_valid(const std::string& list) {
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    if (!fleet::fleet_site_valid(std::string_view(list).substr(start, comma - start))) return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// An empty value, as in "?from=", counts as not given. The result points into the string found,
// not at a copy.
const char* value_or_null(const web::WebTarget& t, const char* name) {
  const std::string* v = web::web_query_value(t, name);
  return v && !v->empty() ? v->c_str() : nullptr;
}

void handle(HttpServer& h, const web::WebRequest& req, web::WebReply& out) {
  const std::string& path = req.target.path;
  if (path == "/" || path == "/index.html") {
    out.status = HTTP_OK;
    out.contentType = "text/html; charset=utf-8";
    out.body = HUB_PAGE;
    out.headers.emplace_back("Content-Security-Policy",
                             "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                             "connect-src 'self'");
    return;
  }
  // PQstatus does not probe the server: a connection that died unnoticed fails one request with
  // 503, and the next request opens a new one.
  if (!h.conn || PQstatus(h.conn) != CONNECTION_OK) {
    if (h.conn) PQfinish(h.conn);
    h.conn = PQconnectdb(h.conninfo.c_str());
    // A session setting, so each new connection needs it: times given without a zone are then read
    // as UTC, and times in the answers are written in it.
    if (PQstatus(h.conn) == CONNECTION_OK) PQclear(PQexec(h.conn, "SET TimeZone = 'UTC'"));
  }
  api_answer(h.conn, req.target, out);
}

}  // namespace

void api_answer(PGconn* conn, const web::WebTarget& t, web::WebReply& out) {
  const std::string& path = t.path;
  if (path == "/api/sites") return json_query(conn, SITES_SQL, {}, out);
  if (path == "/api/seconds") {
    const char* site = value_or_null(t, "site");
    if (site && !sites_valid(site)) return web::web_reply_text(out, HTTP_BAD_REQUEST, "no such site name\n");
    // from and to go unchecked, since PostgreSQL parses them and its class 22 error becomes a 400.
    // A point is the time in ms, then the lowest, mean and highest mHz, the lowest coming from the
    // longest period.
    return json_query(conn, SECONDS_SQL, {site, value_or_null(t, "from"), value_or_null(t, "to")}, out);
  }
  if (path == "/api/events") {
    const char* limit = value_or_null(t, "limit");
    std::string n = limit ? limit : EVENTS_DEFAULT;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(n.c_str(), &end, 10);
    // *end refuses trailing text such as "20x", and errno a number too large for long.
    if (errno || *end || v < 1 || v > EVENTS_MAX)
      return web::web_reply_text(out, HTTP_BAD_REQUEST, "limit takes 1 to " + std::to_string(EVENTS_MAX) + "\n");
    return json_query(conn, EVENTS_SQL, {n.c_str()}, out);
  }
  web::web_reply_text(out, HTTP_NOT_FOUND, "not found\n");
}

int http_start(HttpServer& h, const web::WebAddress& at, const std::string& conninfo, std::string& err) {
  // Set before the server starts, because its thread reads it. The handler keeps a reference to h,
  // so h must stay in place until http_stop.
  h.conninfo = conninfo;
  // The answers are short reads of the database; the server's one thread waits for them.
  if (web::web_server_start(
          h.server, at, web::WebLimits{}, [&h](const web::WebRequest& req, web::WebReply& out) { handle(h, req, out); },
          nullptr) != 0) {
    err = "--http: cannot listen on " + at.text + ": " + std::strerror(errno);
    return -1;
  }
  return 0;
}

void http_stop(HttpServer& h) {
  web::web_server_stop(h.server);
  if (h.conn) PQfinish(h.conn);
  // The destructor calls http_stop again after an explicit stop; null keeps it from finishing the
  // connection twice.
  h.conn = nullptr;
}

HttpServer::~HttpServer() { http_stop(*this); }

}  // namespace hub
