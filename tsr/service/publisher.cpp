/*
 * Groups readings into batches and sends them over MQTT until they are acknowledged. publisher_add
 * fills a queue under a lock; the thread begun by publisher_start empties it in make_batch, which
 * writes the batch to the spool, and send_due publishes what the outbox calls due. Acks arrive in
 * on_message, which clears the outbox and then the disk. The callbacks run on that same thread,
 * inside the library's calls, so Link needs no lock. publisher_stop lets the thread finish and
 * joins it.
 */
#include "tsr/service/publisher.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <sys/timex.h>

#include <algorithm>
#include <chrono>

#include "common/fleet_credentials.h"
#include "common/fleet_outbox.h"
#include "tsr/service/log.h"
#include "tsr/service/publisher_spool.h"

namespace tsr {
namespace {

using Clock = std::chrono::steady_clock;

// At least once: a batch may arrive twice, for instance when it is sent again after a reconnect.
constexpr int QOS = 1;
constexpr int LOOP_MS = 100;
constexpr int KEEPALIVE_SEC = 20;
constexpr int RETRY_MS = 2000;
constexpr int STATUS_EVERY_MS = 60000;  // the clock's state is told again this often
constexpr int FINAL_SEND_MS = 2000;     // on the way out, for acks of the last batches
constexpr const char* KIND_READINGS = "readings";
constexpr const char* KIND_STATUS = "status";
constexpr const char* KIND_ACK = "ack";

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The thread's own state.
struct Link {
  Publisher* p = nullptr;
  mosquitto* m = nullptr;
  fleet::FleetOutbox outbox;
  Spool spool;
  // Set once the broker has accepted the session; run's linked only says that the socket is worth
  // looping on.
  bool connected = false;
  bool spoolFailed = false;
  std::vector<uint64_t> diskOnly;  // batches on disk whose text can go once sent
};

// Reads the host clock at each call. The will is built at start, so the clock state in it stays
// that of the start.
std::string status_text(const PublishConfig& c, bool online) {
  HostClockState hc = publisher_host_clock();
  fleet::FleetStatus s{c.site, online, c.nominalHz, c.source, c.station, c.version, hc.synced, hc.errorUs};
  return fleet::fleet_encode_status(s);
}

void publish_status(Link& l, bool online) {
  std::string topic = fleet::fleet_topic(l.p->config.url.prefix, l.p->config.site, KIND_STATUS);
  std::string text = status_text(l.p->config, online);
  mosquitto_publish_v5(l.m, nullptr, topic.c_str(), int(text.size()), text.data(), QOS, true, nullptr);
}

void on_connect(mosquitto* m, void* obj, int rc, int, const mosquitto_property*) {
  Link& l = *static_cast<Link*>(obj);
  if (rc != 0) {
    log_warning(std::string("the broker refused the connection: ") + mosquitto_reason_string(rc));
    return;
  }
  if (!l.connected) log_notice("publishing to " + l.p->config.url.host + ":" + std::to_string(l.p->config.url.port));
  l.connected = true;
  std::string ack = fleet::fleet_topic(l.p->config.url.prefix, l.p->config.site, KIND_ACK);
  // The client asks for a clean session, so the broker remembers no subscription and each connect
  // makes it anew.
  mosquitto_subscribe_v5(m, nullptr, ack.c_str(), QOS, 0, nullptr);
  publish_status(l, true);
  // What went out on the old connection may not have arrived: all of it again, in order.
  fleet::outbox_unsent(l.outbox);
}

void on_disconnect(mosquitto*, void* obj, int rc, const mosquitto_property*) {
  Link& l = *static_cast<Link*>(obj);
  if (l.connected && rc != 0) log_warning("lost the broker; readings wait in the spool");
  l.connected = false;
}

void on_message(mosquitto*, void* obj, const mosquitto_message* msg, const mosquitto_property*) {
  Link& l = *static_cast<Link*>(obj);
  fleet::FleetAck a;
  std::string_view text(static_cast<const char*>(msg->payload), size_t(msg->payloadlen));
  if (fleet::fleet_decode_ack(text, a) != fleet::FLEET_OK || a.site != l.p->config.site) return;
  // Entries leave the outbox first, since spool_forget judges a segment by what still waits there.
  l.p->counts.acked += fleet::outbox_acked(l.outbox, a.seqs);
  spool_forget(l.spool, l.outbox);
}

// The readings queued since the last batch become the next batch, on disk first.
void make_batch(Link& l) {
  std::vector<fleet::FleetReading> readings;
  {
    std::lock_guard<std::mutex> g(l.p->lock);
    readings.swap(l.p->queue);
  }
  if (readings.empty()) return;
  uint64_t droppedBefore = l.outbox.droppedReadings;
  fleet::outbox_add(l.outbox, std::move(readings));
  ++l.p->counts.batches;
  if (l.outbox.droppedReadings != droppedBefore) {
    l.p->counts.spoolDropped = l.outbox.droppedReadings;
    spool_forget(l.spool, l.outbox);
  }
  fleet::OutboxEntry& e = l.outbox.entries.back();
  if (spool_append(l.spool, e) != 0) {
    if (!l.spoolFailed) log_warning("cannot write the spool (" + l.spool.error + "); batches are kept in memory");
    l.spoolFailed = true;
    // The number is not put in diskOnly, so the text stays in memory and send_due needs no disk
    // for it.
    return;
  }
  if (l.spoolFailed) log_notice("the spool is written again");
  l.spoolFailed = false;
  // A batch out for the first time still has its text; the ones sent again come from disk.
  l.diskOnly.push_back(e.seq);
}

// Batches that went out once keep only their place in the spool.
void drop_texts(Link& l) {
  for (uint64_t seq : l.diskOnly) {
    auto at = std::lower_bound(l.outbox.entries.begin(), l.outbox.entries.end(), seq,
                               [](const fleet::OutboxEntry& x, uint64_t s) { return x.seq < s; });
    if (at == l.outbox.entries.end() || at->seq != seq) continue;
    at->text.clear();
    at->text.shrink_to_fit();
  }
  l.diskOnly.clear();
}

// Without a connection this returns before drop_texts, so fresh texts stay in memory until a round
// with one. That round also clears the text of a spooled batch that was not due; it is read back
// later.
void send_due(Link& l) {
  if (!l.connected) return;
  std::string topic = fleet::fleet_topic(l.p->config.url.prefix, l.p->config.site, KIND_READINGS);
  std::string fromDisk;
  for (const fleet::OutboxEntry* e : fleet::outbox_due(l.outbox, now_ms())) {
    const std::string* text = &e->text;
    if (text->empty()) {
      if (spool_read(l.spool, *e, fromDisk) != 0) continue;  // gone with its segment
      text = &fromDisk;
    }
    mosquitto_publish_v5(l.m, nullptr, topic.c_str(), int(text->size()), text->data(), QOS, false, nullptr);
  }
  drop_texts(l);
}

void run(Link& l) {
  Publisher& p = *l.p;
  const PublishConfig& c = p.config;
  int rc = mosquitto_connect_bind_v5(l.m, c.url.host.c_str(), c.url.port, KEEPALIVE_SEC, nullptr, nullptr);
  bool linked = rc == MOSQ_ERR_SUCCESS;
  if (!linked)
    log_warning("broker " + c.url.host + ":" + std::to_string(c.url.port) + ": " + mosquitto_strerror(rc) +
                "; readings wait in the spool");
  int64_t nextBatch = now_ms() + BATCH_MS, lastTry = now_ms(), nextStatus = now_ms() + STATUS_EVERY_MS;
  int64_t finalUntil = -1;
  for (;;) {
    int64_t now = now_ms();
    // finalUntil also marks that stopping has begun: it leaves -1 once, so the last batch is made
    // once and the deadline stays put.
    if (p.stop.load() && finalUntil < 0) {
      make_batch(l);
      finalUntil = now + FINAL_SEND_MS;
    }
    if (finalUntil >= 0 && (now >= finalUntil || l.outbox.entries.empty() || !linked)) break;
    if (now >= nextBatch) {
      make_batch(l);
      nextBatch += BATCH_MS;
      // Stepping from the planned time avoids drift: due at 1000 and run at 1050, the next is at
      // 2000. After a stall until 5000 that would lie in the past, so it becomes 6000 and no burst
      // of batches follows.
      if (nextBatch < now) nextBatch = now + BATCH_MS;
    }
    if (linked && l.connected && now >= nextStatus) {
      publish_status(l, true);
      nextStatus = now + STATUS_EVERY_MS;
    }
    send_due(l);
    if (linked) {
      // This call moves the traffic, runs the callbacks and paces the thread. After an error,
      // lastTry makes the reconnect wait RETRY_MS.
      if (mosquitto_loop(l.m, LOOP_MS, 1) != MOSQ_ERR_SUCCESS) linked = false, lastTry = now;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(LOOP_MS));
      if (now - lastTry >= RETRY_MS) {
        lastTry = now;
        linked = mosquitto_reconnect(l.m) == MOSQ_ERR_SUCCESS;
      }
    }
  }
  if (linked && l.connected) {
    // A normal disconnect makes the broker discard the will, so offline has to be said here,
    // before it.
    publish_status(l, false);
    mosquitto_loop(l.m, LOOP_MS, 1);
    mosquitto_disconnect_v5(l.m, 0, nullptr);
    mosquitto_loop(l.m, LOOP_MS, 1);
  }
  if (!l.outbox.entries.empty())
    log_notice(std::to_string(l.outbox.entries.size()) + " batches wait in the spool " + c.spoolDir);
}

}  // namespace

// The zeroed timex asks for no change, so adjtimex only reads. The estimate counts when the call
// succeeds, the state is not TIME_ERROR and STA_UNSYNC is clear; otherwise errorUs is -1.
HostClockState publisher_host_clock() {
  timex tx{};
  int state = adjtimex(&tx);
  HostClockState h;
  h.synced = state != TIME_ERROR && state >= 0 && !(tx.status & STA_UNSYNC);
  h.errorUs = h.synced ? int64_t(tx.esterror) : -1;
  return h;
}

// err must point to a string. A failure after the Link is made deletes it here; once started, the
// thread owns it.
int publisher_start(Publisher& p, const PublishConfig& c, std::string* err) {
  p.config = c;
  if (p.config.station.empty()) p.config.station = c.site;
  std::string user, password;
  if (!c.credentialsFile.empty() && fleet::fleet_read_credentials(c.credentialsFile, user, password, *err) != 0)
    return -1;
  auto* l = new Link;
  l->p = &p;
  l->outbox.site = c.site;
  // Seven days give 7 * 86400 * 1000 / 1000 = 604800 entries, one a second. Site and limit are set
  // before spool_open, which filters by that site and restores into this outbox.
  l->outbox.maxEntries = size_t(c.spoolDays) * 86400 * 1000 / BATCH_MS;
  if (spool_open(l->spool, c.spoolDir, l->outbox) != 0) {
    *err = "spool: " + l->spool.error;
    delete l;
    return -1;
  }
  mosquitto_lib_init();
  l->m = mosquitto_new(nullptr, true, l);
  if (!l->m) {
    *err = "cannot make an MQTT client";
    delete l;
    return -1;
  }
  mosquitto_int_option(l->m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  mosquitto_connect_v5_callback_set(l->m, on_connect);
  mosquitto_disconnect_v5_callback_set(l->m, on_disconnect);
  mosquitto_message_v5_callback_set(l->m, on_message);
  if (!user.empty()) mosquitto_username_pw_set(l->m, user.c_str(), password.c_str());
  if (c.url.tls && mosquitto_tls_set(l->m, c.caFile.c_str(), nullptr, nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS) {
    *err = "cannot use " + c.caFile + " for TLS";
    mosquitto_destroy(l->m);
    delete l;
    return -1;
  }
  // The broker tells the others when this site goes away without a word.
  std::string willTopic = fleet::fleet_topic(c.url.prefix, c.site, KIND_STATUS);
  std::string will = status_text(p.config, false);
  // The will travels in the connect packet, so it must be set before run connects.
  mosquitto_will_set_v5(l->m, willTopic.c_str(), int(will.size()), will.data(), QOS, true, nullptr);
  if (!l->outbox.entries.empty())
    log_notice(std::to_string(l->outbox.entries.size()) + " batches from before wait in the spool");
  p.stop = false;
  p.thread = std::thread([l] {
    run(*l);
    spool_close(l->spool);
    // The client goes before the Link that its callbacks point to.
    mosquitto_destroy(l->m);
    delete l;
  });
  return 0;
}

// A full queue (60 * 50 * 10 = 30000 readings) gives up its oldest reading for the new one, so the
// recording does not wait for room.
void publisher_add(Publisher& p, int64_t utcUs, int32_t periodUs) {
  std::lock_guard<std::mutex> g(p.lock);
  if (p.queue.size() >= PUBLISH_QUEUE_MAX) {
    p.queue.erase(p.queue.begin());
    ++p.counts.queueDropped;
  }
  // Two cycles stamped within one millisecond (a live source's burst) stay two readings.
  if (utcUs <= p.lastUtcUs) utcUs = p.lastUtcUs + 1;
  p.lastUtcUs = utcUs;
  p.queue.push_back({utcUs, periodUs});
  ++p.counts.queued;
}

void publisher_stop(Publisher& p) {
  if (!p.thread.joinable()) return;
  p.stop = true;
  p.thread.join();
  // Only after the join, because the thread uses the library up to its mosquitto_destroy.
  mosquitto_lib_cleanup();
}

}  // namespace tsr
