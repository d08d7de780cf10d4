// tirvahub: the collector of a fleet of recorders.
#include <mosquitto.h>
#include <signal.h>
#include <systemd/sd-daemon.h>

#include <atomic>
#include <cstdio>

#include "common/program_info.h"
#include "hub/collector.h"
#include "hub/hub_log.h"
#include "hub/hub_options.h"
#include "hub/http_server.h"

namespace {

// Handed to collector_run as its stop request. Atomic because the handler can run on one thread
// while another reads the flag.
std::atomic<bool> g_stopRequested{false};

// Sets the flag and nothing more: logging and shutdown calls are not allowed inside a signal
// handler, so they wait in main until collector_run returns.
void on_signal(int) { g_stopRequested = true; }

}  // namespace

// The exit code is 2 for a bad command line, 1 when the HTTP server does not start, and otherwise
// whatever collector_run returned.
int main(int argc, char** argv) {
  hub::HubOptions o;
  std::string err;
  if (hub::hub_options_parse(argc, argv, o, err) != 0) {
    std::fprintf(stderr, "tirvahub: %s\n%s", err.c_str(), hub::HUB_USAGE);
    return 2;
  }
  if (o.mode == hub::HubOptions::HELP) return std::fputs(hub::HUB_USAGE, stdout), 0;
  if (o.mode == hub::HubOptions::VERSION) return program_print_version("tirvahub"), 0;
  struct sigaction sa = {};
  // The zeroed flags leave SA_RESTART off, so a blocking system call that the signal interrupts
  // can return with EINTR instead of resuming.
  sa.sa_handler = on_signal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // Without this, writing to a connection whose peer has gone would end the process; now the write
  // fails with EPIPE and the caller sees an error.
  signal(SIGPIPE, SIG_IGN);
  // Has to come before any other libmosquitto call, and each way out from here on needs the
  // matching cleanup.
  mosquitto_lib_init();
  hub::CollectorStats stats;
  hub::HttpServer http;
  if (o.http && hub::http_start(http, *o.http, o.db, err) != 0) {
    std::fprintf(stderr, "tirvahub: %s\n", err.c_str());
    mosquitto_lib_cleanup();
    return 1;
  }
  // Sent before collector_run starts, so readiness says nothing about the work that call has yet
  // to do. Outside systemd the call has no effect.
  sd_notify(0, "READY=1");
  int rc = hub::collector_run(o, g_stopRequested, stats);
  if (rc == 0)
    hub::hub_log(LOG_NOTICE, "stopped; %llu readings of %llu batches stored in %llu commits, %llu messages refused",
                 (unsigned long long)stats.readings.load(), (unsigned long long)stats.batches.load(),
                 (unsigned long long)stats.commits.load(), (unsigned long long)stats.refused.load());
  sd_notify(0, "STOPPING=1");
  hub::http_stop(http);
  mosquitto_lib_cleanup();
  return rc;
}
