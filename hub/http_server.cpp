#include "hub/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cstring>
#include <vector>

#include "common/fleet_message.h"
#include "hub/page.h"

namespace hub {
namespace {

constexpr unsigned CONNECTIONS_MAX = 64;
constexpr unsigned CONNECTION_TIMEOUT_SEC = 15;
constexpr const char* EVENTS_DEFAULT = "20";
constexpr int EVENTS_MAX = 500;

// The database answers in JSON itself: one value in one row, or an error.
ApiAnswer json_query(PGconn* conn, const char* sql, const std::vector<const char*>& params) {
  ApiAnswer a;
  PGresult* r = PQexecParams(conn, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0);
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
    a.body = PQgetvalue(r, 0, 0);
  } else {
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    // Class 22: the arguments were no valid time or number.
    a.status = state && std::strncmp(state, "22", 2) == 0 ? MHD_HTTP_BAD_REQUEST : MHD_HTTP_SERVICE_UNAVAILABLE;
    a.body = a.status == MHD_HTTP_BAD_REQUEST ? "{\"error\":\"bad argument\"}" : "{\"error\":\"database\"}";
  }
  PQclear(r);
  return a;
}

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

const char* const EVENTS_SQL = R"(
SELECT coalesce(json_agg(e ORDER BY event_utc DESC), '[]') FROM (
  SELECT event_utc, json_agg(json_build_object('site', site, 'utc', utc, 'arrival', arrival,
      'delay_ms', round(extract(epoch FROM utc - event_utc) * 1000, 1), 'drop_mhz', drop_mhz)
      ORDER BY arrival) AS arrivals
  FROM event_arrivals
  WHERE event_no IN (SELECT DISTINCT event_no FROM event_arrivals ORDER BY event_no DESC LIMIT $1::integer)
  GROUP BY event_no, event_utc) e
)";

bool sites_valid(const std::string& list) {
  if (list.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    if (!fleet::fleet_site_valid(std::string_view(list).substr(start, comma - start))) return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

const char* or_null(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

std::string arg(MHD_Connection* c, const char* key) {
  const char* v = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, key);
  return v ? v : "";
}

MHD_Result reply(MHD_Connection* c, const ApiAnswer& a) {
  MHD_Response* r =
      MHD_create_response_from_buffer(a.body.size(), const_cast<char*>(a.body.data()), MHD_RESPMEM_MUST_COPY);
  MHD_add_response_header(r, "Content-Type", a.type.c_str());
  MHD_add_response_header(r, "Cache-Control", "no-store");
  MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(r, "Content-Security-Policy",
                          "default-src 'none'; script-src 'self' 'unsafe-inline'; style-src 'unsafe-inline'; "
                          "connect-src 'self'; img-src 'self' data:");
  MHD_Result rc = MHD_queue_response(c, unsigned(a.status), r);
  MHD_destroy_response(r);
  return rc;
}

MHD_Result handle(void* cls, MHD_Connection* c, const char* url, const char* method, const char*, const char*,
                  size_t* uploadSize, void** state) {
  HttpServer& h = *static_cast<HttpServer*>(cls);
  if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
    ApiAnswer a{MHD_HTTP_METHOD_NOT_ALLOWED, "text/plain", "GET only\n"};
    return reply(c, a);
  }
  if (*state == nullptr) {  // the headers; the answer comes with the next call
    *state = &h;
    return MHD_YES;
  }
  if (*uploadSize != 0) return MHD_NO;
  std::string path = url;
  if (path == "/" || path == "/index.html") return reply(c, ApiAnswer{200, "text/html; charset=utf-8", HUB_PAGE});
  std::lock_guard<std::mutex> g(h.lock);
  if (!h.conn || PQstatus(h.conn) != CONNECTION_OK) {
    if (h.conn) PQfinish(h.conn);
    h.conn = PQconnectdb(h.conninfo.c_str());
    if (PQstatus(h.conn) == CONNECTION_OK) PQclear(PQexec(h.conn, "SET TimeZone = 'UTC'"));
  }
  return reply(c, api_answer(h.conn, path, arg(c, "site"), arg(c, "from"), arg(c, "to"), arg(c, "limit")));
}

}  // namespace

ApiAnswer api_answer(PGconn* conn, const std::string& path, const std::string& site, const std::string& from,
                     const std::string& to, const std::string& limit) {
  if (path == "/api/sites") return json_query(conn, SITES_SQL, {});
  if (path == "/api/seconds") {
    if (!site.empty() && !sites_valid(site))
      return ApiAnswer{MHD_HTTP_BAD_REQUEST, "application/json", "{\"error\":\"site\"}"};
    return json_query(conn, SECONDS_SQL, {or_null(site), or_null(from), or_null(to)});
  }
  if (path == "/api/events") {
    std::string n = limit.empty() ? EVENTS_DEFAULT : limit;
    char* end = nullptr;
    long v = std::strtol(n.c_str(), &end, 10);
    if (*end || v < 1 || v > EVENTS_MAX)
      return ApiAnswer{MHD_HTTP_BAD_REQUEST, "application/json", "{\"error\":\"limit\"}"};
    return json_query(conn, EVENTS_SQL, {n.c_str()});
  }
  return ApiAnswer{MHD_HTTP_NOT_FOUND, "application/json", "{\"error\":\"not found\"}"};
}

int http_start(HttpServer& h, const HubOptions& o, std::string& err) {
  h.conninfo = o.db;
  sockaddr_storage ss = {};
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ERROR_LOG;
  socklen_t len = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
  if (inet_pton(AF_INET, o.httpAddress.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(uint16_t(o.httpPort));
    len = sizeof *v4;
  } else if (inet_pton(AF_INET6, o.httpAddress.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(uint16_t(o.httpPort));
    flags |= MHD_USE_IPv6;
    len = sizeof *v6;
  } else {
    err = "--http: " + o.httpAddress + " is no IP address";
    return -1;
  }
  (void)len;
  // One thread answers all: the answers are short reads and the database connection is one.
  h.daemon = MHD_start_daemon(flags, uint16_t(o.httpPort), nullptr, nullptr, handle, &h, MHD_OPTION_SOCK_ADDR, &ss,
                              MHD_OPTION_CONNECTION_LIMIT, CONNECTIONS_MAX, MHD_OPTION_CONNECTION_TIMEOUT,
                              CONNECTION_TIMEOUT_SEC, MHD_OPTION_END);
  if (!h.daemon) {
    err = "--http: cannot listen on " + o.httpAddress + ":" + std::to_string(o.httpPort);
    return -1;
  }
  return 0;
}

void http_stop(HttpServer& h) {
  if (h.daemon) MHD_stop_daemon(h.daemon);
  h.daemon = nullptr;
  if (h.conn) PQfinish(h.conn);
  h.conn = nullptr;
}

}  // namespace hub
