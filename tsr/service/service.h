// Telling the service manager how the recorder is doing: ready once its socket answers,
// alive (watchdog) while its recording loop turns, stopping on the way out. Outside a
// service (no NOTIFY_SOCKET) all of it does nothing.
#pragma once

#include <cstdint>
#include <string>

namespace tsr {

struct ServiceWatchdog {
  uint64_t intervalMs = 0;  // 0: the service manager watches nothing
  uint64_t nextPingMs = 0;
};

// The watchdog the service manager asked for (WATCHDOG_USEC), pinged twice per period.
void service_watchdog_init(ServiceWatchdog& w, uint64_t nowMs);
// Pings when one is due; called from the recording loop, so a loop that hangs stops them.
void service_watchdog_tick(ServiceWatchdog& w, uint64_t nowMs);
// How long the loop may sleep before the next ping is due (ms), at most cap.
int service_watchdog_wait(const ServiceWatchdog& w, uint64_t nowMs, int cap);

void service_ready(const std::string& status);
void service_status(const std::string& status);
void service_stopping();

}  // namespace tsr
