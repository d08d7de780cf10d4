#include "hub/collector.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include "hub/hub_log.h"
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "hub/store.h"

namespace hub {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* KIND_READINGS = "readings";
constexpr const char* KIND_STATUS = "status";
constexpr const char* KIND_ACK = "ack";
constexpr int QOS = 1;

struct Run {
  const HubOptions* o = nullptr;
  CollectorStats* stats = nullptr;
  Store store;
  Inbox inbox;
  bool connected = false;
};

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
  if (r.connected && rc != 0) hub_log(LOG_WARNING, "lost the broker (%s)", mosquitto_strerror(rc));
  r.connected = false;
}

void on_message(mosquitto*, void* obj, const mosquitto_message* msg, const mosquitto_property*) {
  Run& r = *static_cast<Run*>(obj);
  std::string site, kind;
  if (!fleet::fleet_topic_split(msg->topic, r.o->mqtt.prefix, site, kind)) return;
  std::string_view payload(static_cast<const char*>(msg->payload), size_t(msg->payloadlen));
  if (kind == KIND_READINGS) {
    if (r.inbox.readings >= INBOX_READINGS_MAX) {
      ++r.stats->dropped;  // unacknowledged: the site sends it again
      return;
    }
    fleet::FleetBatch b;
    int rc = fleet::fleet_decode_batch(payload, b);
    if (rc != fleet::FLEET_OK || b.site != site) {
      if (r.stats->refused++ < 10 || r.stats->refused % 1000 == 0)
        hub_log(LOG_WARNING, "refused a batch on %s (%d)", msg->topic, rc);
      return;
    }
    r.inbox.readings += b.readings.size();
    r.inbox.batches.push_back(std::move(b));
  } else if (kind == KIND_STATUS) {
    fleet::FleetStatus st;
    int rc = fleet::fleet_decode_status(payload, st);
    if (rc != fleet::FLEET_OK || st.site != site) {
      ++r.stats->refused;
      hub_log(LOG_WARNING, "refused a status on %s (%d)", msg->topic, rc);
      return;
    }
    r.inbox.statuses.push_back(std::move(st));
  }
}

// After the commit: each site hears which of its batches are stored, so it can forget them.
void send_acks(mosquitto* m, const Run& r) {
  std::map<std::string, std::vector<uint64_t>> bySite;
  for (const fleet::FleetBatch& b : r.inbox.batches) bySite[b.site].push_back(b.seq);
  for (auto& [site, seqs] : bySite) {
    std::string topic = fleet::fleet_topic(r.o->mqtt.prefix, site, KIND_ACK);
    std::string text = fleet::fleet_encode_ack({site, seqs});
    mosquitto_publish_v5(m, nullptr, topic.c_str(), int(text.size()), text.data(), QOS, false, nullptr);
  }
}

bool store_connect(Run& r) {
  if (store_ok(r.store)) return true;
  if (store_open(r.store, r.o->db) != STORE_OK) return false;
  if (store_migrate(r.store) != STORE_OK) {
    store_close(r.store);
    return false;
  }
  hub_log(LOG_INFO, "PostgreSQL connected, schema version %d", SCHEMA_VERSION);
  return true;
}

bool flush(mosquitto* m, Run& r) {
  if (r.inbox.empty()) return true;
  if (!store_connect(r)) return false;
  if (store_write(r.store, r.inbox) != STORE_OK) {
    ++r.stats->failures;
    hub_log(LOG_ERR, "PostgreSQL: %s", r.store.error.c_str());
    if (!store_ok(r.store)) store_close(r.store);
    return false;
  }
  ++r.stats->commits;
  r.stats->batches += r.inbox.batches.size();
  r.stats->readings += r.inbox.readings;
  send_acks(m, r);
  r.inbox.clear();
  return true;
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
  if (!store_connect(r)) {
    hub_log(LOG_ERR, "PostgreSQL: %s", r.store.error.c_str());
    return 1;
  }
  bool persistent = !o.clientId.empty();
  MosquittoOwner mo;
  mo.m = mosquitto_new(persistent ? o.clientId.c_str() : nullptr, !persistent, &r);
  mosquitto* m = mo.m;
  if (!m) return 1;
  mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  mosquitto_connect_v5_callback_set(m, on_connect);
  mosquitto_disconnect_v5_callback_set(m, on_disconnect);
  mosquitto_message_v5_callback_set(m, on_message);
  if (!o.credentialsFile.empty()) {
    std::string user, password, err;
    if (hub_read_credentials(o.credentialsFile, user, password, err) != 0) {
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
  auto nextFlush = Clock::now(), lastTry = Clock::now();
  bool linked = rc == MOSQ_ERR_SUCCESS;
  while (!stop.load()) {
    if (linked) {
      rc = mosquitto_loop(m, FLUSH_INTERVAL_MS / 5, 1);
      if (rc != MOSQ_ERR_SUCCESS) linked = false, lastTry = Clock::now();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(FLUSH_INTERVAL_MS / 5));
      if (Clock::now() - lastTry > std::chrono::milliseconds(RETRY_MS)) {
        lastTry = Clock::now();
        linked = mosquitto_reconnect(m) == MOSQ_ERR_SUCCESS;
      }
    }
    auto now = Clock::now();
    if (now < nextFlush && r.inbox.readings < FLUSH_READINGS) continue;
    // Acks for a broker that went away are lost; the sites send again, which changes nothing.
    bool stored = flush(m, r);
    nextFlush = now + std::chrono::milliseconds(stored ? FLUSH_INTERVAL_MS : RETRY_MS);
  }
  flush(m, r);
  if (linked) {
    mosquitto_loop(m, 100, 1);
    mosquitto_disconnect_v5(m, 0, nullptr);
  }
  mosquitto_property_free_all(&props);
  store_close(r.store);
  return 0;
}

}  // namespace hub
