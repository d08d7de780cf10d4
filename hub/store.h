// The collector's PostgreSQL side: the schema it creates and migrates itself, and the
// transaction that stores what came in since the last one.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "common/fleet_message.h"

namespace hub {

enum StoreResult : int { STORE_OK = 0, STORE_FAILED = -1 };

constexpr int SCHEMA_VERSION = 1;

struct Store {
  PGconn* conn = nullptr;
  std::set<int64_t> partitionDays;  // UTC days whose partitions are known to exist
  std::string error;
};

// Connects and sets the session up (UTC, the staging table); migrate once per process.
int store_open(Store& s, const std::string& conninfo);
void store_close(Store& s);
bool store_ok(const Store& s);
// Brings the schema to SCHEMA_VERSION; several collectors may start at once.
int store_migrate(Store& s);

// What one transaction stores.
struct Inbox {
  std::vector<fleet::FleetBatch> batches;
  std::vector<fleet::FleetStatus> statuses;
  size_t readings = 0;
  void clear() {
    batches.clear();
    statuses.clear();
    readings = 0;
  }
  bool empty() const { return batches.empty() && statuses.empty(); }
};

// Readings (a resent one changes nothing), their 1-s values, the sites' last state and
// the drops each site saw, in one transaction: all of it or none.
int store_write(Store& s, const Inbox& in);

// A day is its days since 1970-01-01 (UTC).
int64_t store_day_of(int64_t utcUs);

}  // namespace hub
