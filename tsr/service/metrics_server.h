// The recorder's HTTP server (web_server, its own thread): the Prometheus metrics at
// /metrics, the live page at / and its API (/api/status, /api/live, /api/day,
// /api/readings). The recording loop only publishes a snapshot and pushes each cycle
// into a ring; it never waits for a client.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "common/time/standard_time.h"
#include "tsr/service/metrics.h"
#include "web/web_live.h"
#include "web/web_server.h"

namespace tsr {

constexpr const char* METRICS_DEFAULT_HOST = "127.0.0.1";

using MetricsAddress = web::WebAddress;

// "[ADDR:]PORT": PORT alone listens on loopback; ADDR is an IPv4 address or an IPv6
// address in brackets; the port is not 0. 0, or -1 for text that is no such address.
int metrics_parse_address(const std::string& text, MetricsAddress& out);

// What the page says of the installation.
struct MetricsSite {
  std::string dDir;     // the day files
  std::string station;  // name.txt, UTF-8
  double nominalHz = 50;
  // Where the grid time starts (from day files), when it does not start at 0.
  bool gridTimeGiven = false;
  double gridTimeStartUs = 0;
};

struct MetricsServer {
  web::WebServer web;
  MetricsSite site;
  std::chrono::seconds eastOfUtc{0};  // standard time's offset, for the live events
  std::mutex lock;
  MetricsSnapshot snapshot;
  LiveGrid grid;  // fed each cycle, taken by each page
  std::unique_ptr<web::WebLiveRing> ring;
  // The server thread's own.
  uint64_t liveNext = 0;
  std::string lastStatus;
  int statusTicks = 0;
};

// 0 serving, or -1 with errno (the address is taken, not this machine's, ...).
int metrics_start(MetricsServer& m, const MetricsAddress& a, const MetricsSite& site);
void metrics_publish(MetricsServer& m, const MetricsSnapshot& s);
// One measured cycle, for the live page and the grid's figures: the recorder's live
// reading at that moment.
void metrics_cycle(MetricsServer& m, const Recorder& r, StandardMs moment);
// The page as it would be served now; the lowest and highest reading start afresh.
std::string metrics_page(MetricsServer& m);
void metrics_stop(MetricsServer& m);

}  // namespace tsr
