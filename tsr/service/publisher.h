// The recorder's readings to a fleet's broker: a thread of its own, so that recording
// never waits for the network. The recording hands each reading over through a bounded
// queue; the thread makes a batch of them a second, keeps it in the spool and sends it
// until a collector acknowledges it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/fleet_message.h"

namespace tsr {

constexpr size_t PUBLISH_QUEUE_MAX = 60 * 50 * 10;  // ten minutes of every cycle
constexpr int BATCH_MS = 1000;

struct PublishConfig {
  fleet::FleetUrl url;
  std::string site;
  std::string station;          // for people; the site when not given
  std::string caFile;           // mqtts://
  std::string credentialsFile;  // user and password, one a line
  std::string spoolDir;
  int spoolDays = 7;
  // For the status message.
  std::string source, version;
  double nominalHz = 50;
};

struct PublisherCounts {
  std::atomic<uint64_t> queued{0}, queueDropped{0}, batches{0}, acked{0}, spoolDropped{0};
};

struct Publisher {
  PublishConfig config;
  std::mutex lock;  // over queue
  std::vector<fleet::FleetReading> queue;
  int64_t lastUtcUs = 0;  // moments go out strictly increasing
  std::atomic<bool> stop{false};
  std::thread thread;
  PublisherCounts counts;
};

// Opens the spool and starts the thread; -1 with err when the spool or the credentials
// cannot be had. The broker may be away: the thread keeps trying.
int publisher_start(Publisher& p, const PublishConfig& c, std::string* err);
// One reading, from the recording's thread; never blocks on the network.
void publisher_add(Publisher& p, int64_t utcUs, int32_t periodUs);
// Sends what is queued into the spool, says offline and ends the thread.
void publisher_stop(Publisher& p);

// The host clock's state as the kernel estimates it (adjtimex).
struct HostClockState {
  bool synced = false;
  int64_t errorUs = -1;
};
HostClockState publisher_host_clock();

}  // namespace tsr
