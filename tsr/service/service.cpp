/*
 * Reports the recorder's state to systemd and paces watchdog pings: init sets the schedule in the
 * caller's struct, tick pings, and wait bounds the loop's sleep.
 */
#include "tsr/service/service.h"

#include <systemd/sd-daemon.h>

namespace tsr {

void service_watchdog_init(ServiceWatchdog& w, uint64_t nowMs) {
  w = ServiceWatchdog{};
  uint64_t usec = 0;
  if (sd_watchdog_enabled(0, &usec) <= 0 || usec == 0) return;
  // Half the period in milliseconds: 30000000 µs gives 15000. The floor of 1 matters because 0
  // means no watchdog.
  w.intervalMs = usec / 2000 > 0 ? usec / 2000 : 1;
  w.nextPingMs = nowMs;
}

void service_watchdog_tick(ServiceWatchdog& w, uint64_t nowMs) {
  if (w.intervalMs == 0 || nowMs < w.nextPingMs) return;
  sd_notify(0, "WATCHDOG=1");
  w.nextPingMs = nowMs + w.intervalMs;
}

int service_watchdog_wait(const ServiceWatchdog& w, uint64_t nowMs, int cap) {
  if (w.intervalMs == 0) return cap;
  if (nowMs >= w.nextPingMs) return 0;
  uint64_t left = w.nextPingMs - nowMs;
  return left < uint64_t(cap) ? int(left) : cap;
}

void service_ready(const std::string& status) { sd_notify(0, ("READY=1\nSTATUS=" + status).c_str()); }

void service_status(const std::string& status) { sd_notify(0, ("STATUS=" + status).c_str()); }

void service_stopping() { sd_notify(0, "STOPPING=1\nSTATUS=stopping: writing out the readings"); }

}  // namespace tsr
