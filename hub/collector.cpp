/*
 * Brings the sites' readings and statuses from an MQTT broker into PostgreSQL and tells each site
 * what is stored. Two threads share the work: collector_run's own drives the mosquitto callbacks
 * and publishes, a second one runs writer, and they meet in Run. A batch goes from on_message into
 * filling, through take_in into the writer's own inbox and on to store_write; after that its
 * number comes back through acks to send_acks. Since no ack is made before the commit, a failure
 * at an earlier step leaves the batch for the site to repeat.
 */
#include "hub/collector.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "common/fleet_credentials.h"
#include "hub/hub_log.h"
#include "hub/store.h"

namespace hub {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* KIND_READINGS = "readings";
constexpr const char* KIND_STATUS = "status";
constexpr const char* KIND_ACK = "ack";
constexpr int QOS = 1;
constexpr int LOOP_MS = 50;
constexpr int RECEIVE_MAXIMUM = 65535;  // the broker may have this many batches out to us

// What the broker's thread and the writer share.
struct Run {
  const HubOptions* o = nullptr;
  // The counters are atomic, so both threads raise them without the lock.
  CollectorStats* stats = nullptr;
  bool connected = false;  // the broker's thread only
  std::mutex lock;         // over the rest
  std::condition_variable wake;
  Inbox filling;                      // arrived, not yet being written
  std::vector<fleet::FleetAck> acks;  // committed, not yet told
  bool stopping = false;
};

// A site whose clock is far off would make a partition for every day it names: its
// readings are refused (and logged) until its clock is right.
constexpr int64_t AHEAD_MAX_US = 86400LL * 1000000;
constexpr int64_t EARLIEST_US = 631152000LL * 1000000;  // 1990-01-01
constexpr int MOMENTS_IMPLAUSIBLE = -100;

// Only the first and last readings are tested, which covers the batch as long as its readings are
// in order of time. A last reading exactly 24 hours ahead of this machine's clock still passes,
// one a microsecond later does not.
bool moments_plausible(const fleet::FleetBatch& b) {
  if (b.readings.empty()) return true;
  int64_t now =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return b.readings.front().utcUs >= EARLIEST_US && b.readings.back().utcUs <= now + AHEAD_MAX_US;
}

// Runs after a reconnect too, so the subscriptions are asked for again even when the broker kept
// no session.
void on_connect(mosquitto* m, void* obj, int rc, int, const mosquitto_property*) {
  Run& r = *static_cast<Run*>(obj);
  if (rc != 0) {
    hub_log(LOG_WARNING, "broker refused the connection: %s", mosquitto_reason_string(rc));
    return;
  }
  r.connected = true;
  // Readings go to one collector of the group; every collector keeps the sites' state.
  std::string shared = "$share/" + r.o->group + "/" + r.o->mqtt.prefix + "/+/" + KIND_READINGS;
  std::string status = r.o->mqtt.prefix + "/+/" + KIND_STATUS;
  mosquitto_subscribe_v5(m, nullptr, shared.c_str(), QOS, 0, nullptr);
  mosquitto_subscribe_v5(m, nullptr, status.c_str(), QOS, 0, nullptr);
  hub_log(LOG_INFO, "connected to %s:%d, collecting %s/+", r.o->mqtt.host.c_str(), r.o->mqtt.port,
          r.o->mqtt.prefix.c_str());
}

void on_disconnect(mosquitto*, void* obj, int rc, const mosquitto_property*) {
  Run& r = *static_cast<Run*>(obj);
  // connected is still false after a refusal, which on_connect has logged already, and rc is 0
  // when this side asked for the disconnect.
  if (r.connected && rc != 0) hub_log(LOG_WARNING, "lost the broker (%s)", mosquitto_strerror(rc));
  r.connected = false;
}

void on_message(mosquitto*, void* obj, const mosquitto_message* msg, const mosquitto_property*) {
  Run& r = *static_cast<Run*>(obj);
  std::string site, kind;
  if (!fleet::fleet_topic_split(msg->topic, r.o->mqtt.prefix, site, kind)) return;
  std::string_view payload(static_cast<const char*>(msg->payload), size_t(msg->payloadlen));
  if (kind == KIND_READINGS) {
    fleet::FleetBatch b;
    int rc = fleet::fleet_decode_batch(payload, b);
    if (rc == fleet::FLEET_OK && !moments_plausible(b)) rc = MOMENTS_IMPLAUSIBLE;
    // The ack is addressed by b.site, so a batch naming another site than its topic would tell the
    // wrong site that its readings are stored.
    if (rc != fleet::FLEET_OK || b.site != site) {
      // n is the count before this one: the first ten refusals are logged, then one in a thousand,
      // so a site that keeps failing does not fill the log.
      uint64_t n = r.stats->refused++;
      if (n < 10 || n % 1000 == 0) hub_log(LOG_WARNING, "refused a batch on %s (%d)", msg->topic, rc);
      return;
    }
    std::lock_guard<std::mutex> g(r.lock);
    // Tested before the batch is added, so the limit can be passed by one batch: at 1999999 held,
    // a batch of 50 is still taken and makes 2000049.
    if (r.filling.readings >= INBOX_READINGS_MAX) {
      ++r.stats->dropped;  // unacknowledged: the site sends it again
      return;
    }
    r.filling.readings += b.readings.size();
    r.filling.batches.push_back(std::move(b));
    if (r.filling.readings >= FLUSH_READINGS) r.wake.notify_one();
  } else if (kind == KIND_STATUS) {
    fleet::FleetStatus st;
    int rc = fleet::fleet_decode_status(payload, st);
    if (rc != fleet::FLEET_OK || st.site != site) {
      ++r.stats->refused;
      hub_log(LOG_WARNING, "refused a status on %s (%d)", msg->topic, rc);
      return;
    }
    std::lock_guard<std::mutex> g(r.lock);
    // Statuses count for no reading and do not wake the writer: they go with its next transaction
    // and get no ack.
    r.filling.statuses.push_back(std::move(st));
  }
}

// After the commit: each site hears which of its batches are stored, so it can forget them.
std::vector<fleet::FleetAck> acks_of(const Inbox& in) {
  std::map<std::string, std::vector<uint64_t>> bySite;
  for (const fleet::FleetBatch& b : in.batches) bySite[b.site].push_back(b.seq);
  std::vector<fleet::FleetAck> out;
  for (auto& [site, seqs] : bySite) out.push_back({site, std::move(seqs)});
  return out;
}

void send_acks(mosquitto* m, Run& r) {
  std::vector<fleet::FleetAck> acks;
  {
    // The swap keeps the lock short, so the writer does not wait while the acks are encoded and
    // published.
    std::lock_guard<std::mutex> g(r.lock);
    acks.swap(r.acks);
  }
  // Acks for a broker that went away are lost; the sites send again, which changes nothing.
  for (const fleet::FleetAck& a : acks) {
    std::string topic = fleet::fleet_topic(r.o->mqtt.prefix, a.site, KIND_ACK);
    std::string text = fleet::fleet_encode_ack(a);
    mosquitto_publish_v5(m, nullptr, topic.c_str(), int(text.size()), text.data(), QOS, false, nullptr);
  }
}

bool store_connect(Store& s, const std::string& db) {
  if (store_ok(s)) return true;
  if (store_open(s, db) != STORE_OK) return false;
  if (store_migrate(s) != STORE_OK) {
    // Left open, the connection would pass store_ok on the next call and be used without its
    // migration.
    store_close(s);
    return false;
  }
  hub_log(LOG_INFO, "PostgreSQL connected, schema version %d", SCHEMA_VERSION);
  return true;
}

// Moves what arrived into the batch being written; what would overflow it stays
// unacknowledged, for the sites to send again.
void take_in(Run& r, Inbox& into) {
  // The caller holds r.lock. After a failed write into still has its earlier batches, and the new
  // ones go behind them.
  for (auto& b : r.filling.batches) {
    if (into.readings >= INBOX_READINGS_MAX) {
      ++r.stats->dropped;
      continue;
    }
    into.readings += b.readings.size();
    into.batches.push_back(std::move(b));
  }
  for (auto& s : r.filling.statuses) into.statuses.push_back(std::move(s));
  r.filling.clear();
}

// The writer: a transaction every FLUSH_INTERVAL_MS (sooner when much came), with the
// broker's thread reading on meanwhile.
void writer(Run& r, Store& store) {
  // The writer's alone, so store_write runs without the lock. It is cleared only after a commit:
  // after a failure the next round tries the same batches again, with the newly arrived ones.
  Inbox writing;
  uint64_t failuresSaid = 0;
  auto next = Clock::now();
  bool last = false;
  while (!last) {
    {
      std::unique_lock<std::mutex> g(r.lock);
      // The condition is tested before sleeping, so a notify that came during a write is not lost.
      // Otherwise the wait ends at next, whether or not something arrived.
      r.wake.wait_until(g, next, [&] { return r.stopping || r.filling.readings >= FLUSH_READINGS; });
      // Read under the same lock as the last take_in: what arrived before the stop gets one more
      // write. If that fails, the loop still ends and the batches stay unacknowledged.
      last = r.stopping;
      take_in(r, writing);
    }
    auto start = Clock::now();
    next = start + std::chrono::milliseconds(FLUSH_INTERVAL_MS);
    if (writing.empty()) continue;
    if (!store_connect(store, r.o->db) || store_write(store, writing) != STORE_OK) {
      // Said once: a database away for an hour is one line, and its return another.
      if (r.stats->failures++ == failuresSaid)
        hub_log(LOG_ERR, "PostgreSQL: %s; readings wait unacknowledged", store.error.c_str());
      // Closed only when the connection itself is broken, for store_connect to open a new one in
      // the next round.
      if (!store_ok(store)) store_close(store);
      next = start + std::chrono::milliseconds(RETRY_MS);
      continue;
    }
    if (r.stats->failures != failuresSaid) hub_log(LOG_NOTICE, "PostgreSQL stores again");
    // Level again, so the next failure is logged. From 0 and 0, the first failure logs and makes
    // failures 1; the second finds 1 against 0 and is silent.
    failuresSaid = r.stats->failures;
    ++r.stats->commits;
    r.stats->batches += writing.batches.size();
    r.stats->readings += writing.readings;
    std::vector<fleet::FleetAck> acks = acks_of(writing);
    writing.clear();
    std::lock_guard<std::mutex> g(r.lock);
    for (auto& a : acks) r.acks.push_back(std::move(a));
  }
}

struct MosquittoOwner {
  mosquitto* m = nullptr;
  ~MosquittoOwner() {
    if (m) mosquitto_destroy(m);
  }
};

}  // namespace

int collector_run(const HubOptions& o, const std::atomic<bool>& stop, CollectorStats& stats) {
  Run r;
  r.o = &o;
  r.stats = &stats;
  Store store;
  // A database that cannot be reached ends the start, while a broker that cannot be reached is
  // only tried again below.
  if (!store_connect(store, o.db)) {
    hub_log(LOG_ERR, "PostgreSQL: %s", store.error.c_str());
    return 1;
  }
  bool persistent = !o.clientId.empty();
  MosquittoOwner mo;
  // mosquitto_new takes a null client id only together with a clean session, so both follow from
  // persistent.
  mo.m = mosquitto_new(persistent ? o.clientId.c_str() : nullptr, !persistent, &r);
  mosquitto* m = mo.m;
  if (!m) return 1;
  mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  mosquitto_int_option(m, MOSQ_OPT_RECEIVE_MAXIMUM, RECEIVE_MAXIMUM);
  mosquitto_connect_v5_callback_set(m, on_connect);
  mosquitto_disconnect_v5_callback_set(m, on_disconnect);
  mosquitto_message_v5_callback_set(m, on_message);
  if (!o.credentialsFile.empty()) {
    std::string user, password, err;
    if (fleet::fleet_read_credentials(o.credentialsFile, user, password, err) != 0) {
      hub_log(LOG_ERR, "%s", err.c_str());
      return 1;
    }
    mosquitto_username_pw_set(m, user.c_str(), password.c_str());
  }
  if (o.mqtt.tls && mosquitto_tls_set(m, o.caFile.c_str(), nullptr, nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS) {
    hub_log(LOG_ERR, "cannot use %s for TLS", o.caFile.c_str());
    return 1;
  }
  mosquitto_property* props = nullptr;
  if (persistent) mosquitto_property_add_int32(&props, MQTT_PROP_SESSION_EXPIRY_INTERVAL, SESSION_EXPIRY_SEC);
  int rc = mosquitto_connect_bind_v5(m, o.mqtt.host.c_str(), o.mqtt.port, KEEPALIVE_SEC, nullptr, props);
  if (rc != MOSQ_ERR_SUCCESS)
    hub_log(LOG_WARNING, "broker %s:%d: %s; trying again", o.mqtt.host.c_str(), o.mqtt.port, mosquitto_strerror(rc));
  // From here to the join the store belongs to the writer's thread; this one must not touch it.
  std::thread writing([&] { writer(r, store); });
  auto lastTry = Clock::now();
  bool linked = rc == MOSQ_ERR_SUCCESS;
  while (!stop.load()) {
    if (linked) {
      // The callbacks run inside this call, on this thread, which is why connected needs no lock.
      rc = mosquitto_loop(m, LOOP_MS, 1);
      if (rc != MOSQ_ERR_SUCCESS) linked = false, lastTry = Clock::now();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(LOOP_MS));
      if (Clock::now() - lastTry > std::chrono::milliseconds(RETRY_MS)) {
        lastTry = Clock::now();
        linked = mosquitto_reconnect(m) == MOSQ_ERR_SUCCESS;
      }
    }
    if (linked) send_acks(m, r);
  }
  {
    std::lock_guard<std::mutex> g(r.lock);
    r.stopping = true;
  }
  r.wake.notify_one();
  // The last commit is done when join returns, and only then are its acks in r.acks. Sending them
  // before the join would miss them.
  writing.join();
  if (linked) {
    send_acks(m, r);
    mosquitto_loop(m, LOOP_MS, 1);
    mosquitto_disconnect_v5(m, 0, nullptr);
  }
  mosquitto_property_free_all(&props);
  store_close(store);
  return 0;
}

}  // namespace hub
