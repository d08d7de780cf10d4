#include "tsr/service/metrics_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace tsr {
namespace {

constexpr unsigned MAX_CONNECTIONS = 64;
constexpr unsigned MAX_CONNECTIONS_PER_ADDRESS = 32;  // one flooding peer leaves room for others
constexpr unsigned IDLE_TIMEOUT_SEC = 10;
constexpr size_t CONNECTION_MEMORY = 32 * 1024;
constexpr const char* CONTENT_TYPE = "text/plain; version=0.0.4; charset=utf-8";

bool parse_port(const std::string& t, uint16_t& port) {
  if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return false;
  long v = std::strtol(t.c_str(), nullptr, 10);
  if (v < 1 || v > 65535) return false;
  port = uint16_t(v);
  return true;
}

MHD_Result send_text(MHD_Connection* c, unsigned status, const std::string& body, const char* allow) {
  MHD_Response* r = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (!r) return MHD_NO;
  MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, status == MHD_HTTP_OK ? CONTENT_TYPE : "text/plain");
  if (allow) MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, allow);
  MHD_Result q = MHD_queue_response(c, status, r);
  MHD_destroy_response(r);
  return q;
}

MHD_Result answer(void* cls, MHD_Connection* c, const char* url, const char* method, const char*, const char*,
                  size_t* uploadSize, void**) {
  *uploadSize = 0;  // a body is not read: nothing here takes one
  if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 && std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0)
    return send_text(c, MHD_HTTP_METHOD_NOT_ALLOWED, "only GET\n", "GET, HEAD");
  if (std::strcmp(url, "/metrics") != 0)
    return send_text(c, MHD_HTTP_NOT_FOUND, "the metrics are at /metrics\n", nullptr);
  return send_text(c, MHD_HTTP_OK, metrics_page(*static_cast<MetricsServer*>(cls)), nullptr);
}

int64_t file_bytes(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

}  // namespace

int metrics_parse_address(const std::string& text, MetricsAddress& out) {
  out = MetricsAddress{};
  size_t colon = text.rfind(':');
  std::string host = colon == std::string::npos ? METRICS_DEFAULT_HOST : text.substr(0, colon);
  uint16_t port;
  if (!parse_port(colon == std::string::npos ? text : text.substr(colon + 1), port)) return -1;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    auto* a = reinterpret_cast<sockaddr_in6*>(&out.addr);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(port);
    if (inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &a->sin6_addr) != 1) return -1;
    out.len = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&out.addr);
    a->sin_family = AF_INET;
    a->sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &a->sin_addr) != 1) return -1;
    out.len = sizeof *a;
  }
  out.text = host + ":" + std::to_string(port);
  return 0;
}

int metrics_start(MetricsServer& m, const MetricsAddress& a, const std::string& dDir) {
  m.dDir = dDir;
  unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD;
  if (a.addr.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
  // The server's thread leaves the stop signals to the recording loop.
  sigset_t stops, old;
  sigemptyset(&stops);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stops, sig);
  pthread_sigmask(SIG_BLOCK, &stops, &old);
  m.daemon =
      MHD_start_daemon(flags, 0, nullptr, nullptr, &answer, &m, MHD_OPTION_SOCK_ADDR,
                       reinterpret_cast<const sockaddr*>(&a.addr), MHD_OPTION_CONNECTION_LIMIT, MAX_CONNECTIONS,
                       MHD_OPTION_PER_IP_CONNECTION_LIMIT, MAX_CONNECTIONS_PER_ADDRESS, MHD_OPTION_CONNECTION_TIMEOUT,
                       IDLE_TIMEOUT_SEC, MHD_OPTION_CONNECTION_MEMORY_LIMIT, CONNECTION_MEMORY, MHD_OPTION_END);
  int saved = errno;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved;
  return m.daemon ? 0 : -1;
}

void metrics_publish(MetricsServer& m, const MetricsSnapshot& s) {
  if (!m.daemon) return;
  std::lock_guard<std::mutex> hold(m.lock);
  m.snapshot = s;
}

std::string metrics_page(MetricsServer& m) {
  MetricsSnapshot s;
  {
    std::lock_guard<std::mutex> hold(m.lock);
    s = m.snapshot;
  }
  return metrics_render(s, s.today ? file_bytes(day_file_path(m.dDir, s.today)) : -1);
}

void metrics_stop(MetricsServer& m) {
  if (m.daemon) MHD_stop_daemon(m.daemon);
  m.daemon = nullptr;
}

}  // namespace tsr
