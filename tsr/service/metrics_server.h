// The metrics page over HTTP (libmicrohttpd, its own thread): GET /metrics answers with
// the last snapshot the recording loop published; everything else is refused. Limits on
// connections, their memory and their idle time keep a flood away from the recorder.
#pragma once

#include <sys/socket.h>

#include <mutex>
#include <string>

#include "tsr/service/metrics.h"

struct MHD_Daemon;

namespace tsr {

constexpr const char* METRICS_DEFAULT_HOST = "127.0.0.1";

struct MetricsAddress {
  sockaddr_storage addr{};
  socklen_t len = 0;
  std::string text;  // "127.0.0.1:9101", "[::]:9101"
};

// "[ADDR:]PORT": PORT alone listens on loopback; ADDR is an IPv4 address or an IPv6
// address in brackets. 0, or -1 for text that is no such address.
int metrics_parse_address(const std::string& text, MetricsAddress& out);

struct MetricsServer {
  MHD_Daemon* daemon = nullptr;
  std::string dDir;  // today's day file is looked at when the page is asked for
  std::mutex lock;
  MetricsSnapshot snapshot;
};

// 0 serving, or -1 with errno (the address is taken, not this machine's, ...).
int metrics_start(MetricsServer& m, const MetricsAddress& a, const std::string& dDir);
void metrics_publish(MetricsServer& m, const MetricsSnapshot& s);
// The page as it would be served now.
std::string metrics_page(MetricsServer& m);
void metrics_stop(MetricsServer& m);

}  // namespace tsr
