// The collector's run: the broker's messages in, a transaction a while, acks out.
#pragma once

#include <atomic>
#include <string>

#include "hub/hub_options.h"

namespace hub {

// Stored after this long or this many readings, whichever comes first.
constexpr int FLUSH_INTERVAL_MS = 250;
constexpr size_t FLUSH_READINGS = 20000;
// Held while PostgreSQL is away; more is dropped unacknowledged, for the sites to send again.
constexpr size_t INBOX_READINGS_MAX = 2000000;
constexpr int SESSION_EXPIRY_SEC = 3600;
constexpr int KEEPALIVE_SEC = 30;
constexpr int RETRY_MS = 1000;

struct CollectorStats {
  std::atomic<uint64_t> batches{0}, readings{0}, refused{0}, dropped{0}, commits{0}, failures{0};
};

// Runs until stop becomes true; 0 on a clean stop, 1 when it could not start.
int collector_run(const HubOptions& o, const std::atomic<bool>& stop, CollectorStats& stats);

}  // namespace hub
