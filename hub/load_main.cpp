// tirvahub-load: many simulated sites publishing readings as recorders do, for trying a
// collector under load. Each site numbers its batches, sends again what no collector
// acknowledged, and in the end tells how many readings were acknowledged and how long a
// reading took from its moment to its acknowledgement.
#include <getopt.h>
#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/fleet_message.h"
#include "common/fleet_outbox.h"

namespace {

using namespace fleet;

constexpr int TICK_MS = 10;
constexpr int32_t PERIOD_US = 20000;
constexpr int32_t PERIOD_NOISE_US = 9;  // ±4 µs, ±10 mHz: no drop of 50 mHz
// Ten minutes; a longer delay is counted in the last slot.
constexpr size_t DELAY_MS_MAX = 600000;

int64_t wall_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
// For the resend timing, which a step of the wall clock must not disturb. The readings' moments
// need wall_us.
int64_t mono_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One simulated recorder. Its batches are in outbox for sending and their moments in momentsUs for
// measuring; both are changed under the lock of the site's Link.
struct Site {
  FleetOutbox outbox;
  std::map<uint64_t, std::vector<int64_t>> momentsUs;  // seq -> its readings' moments
  int64_t nextUs = 0;                                  // moment of the next reading
  int64_t publishUs = 0;                               // when the next batch goes
  uint64_t made = 0, acked = 0;
};

// One broker connection carrying several sites. Its callbacks run on mosquitto's thread while main
// makes and sends batches, hence the lock.
struct Link {
  mosquitto* m = nullptr;
  std::mutex lock;  // over sites, delays
  std::vector<Site*> sites;
  std::map<std::string, Site*> byName;
  std::vector<uint64_t> delayMs = std::vector<uint64_t>(DELAY_MS_MAX + 1);  // readings by ms to their ack
  std::atomic<bool> up{false};
  std::string prefix;
};

// up is set last: main publishes nothing on this link until the ack topics are subscribed and
// outbox_unsent has been called for each outbox.
void on_connect(mosquitto* m, void* obj, int rc, int, const mosquitto_property*) {
  Link& l = *static_cast<Link*>(obj);
  if (rc != 0) return;
  std::lock_guard<std::mutex> g(l.lock);
  for (Site* s : l.sites) {
    std::string t = fleet_topic(l.prefix, s->outbox.site, "ack");
    mosquitto_subscribe_v5(m, nullptr, t.c_str(), 1, 0, nullptr);
    outbox_unsent(s->outbox);
  }
  l.up = true;
}

void on_disconnect(mosquitto*, void* obj, int, const mosquitto_property*) { static_cast<Link*>(obj)->up = false; }

void on_message(mosquitto*, void* obj, const mosquitto_message* msg, const mosquitto_property*) {
  Link& l = *static_cast<Link*>(obj);
  FleetAck a;
  if (fleet_decode_ack(std::string_view(static_cast<const char*>(msg->payload), size_t(msg->payloadlen)), a) !=
      FLEET_OK)
    return;
  int64_t now = wall_us();
  std::lock_guard<std::mutex> g(l.lock);
  auto it = l.byName.find(a.site);
  if (it == l.byName.end()) return;
  Site& s = *it->second;
  for (uint64_t seq : a.seqs) {
    auto o = s.momentsUs.find(seq);
    // An ack can come twice when a batch was sent twice; the first erased the entry, so no reading
    // is counted again.
    if (o == s.momentsUs.end()) continue;
    s.acked += o->second.size();
    // A reading made 1234567 µs ago goes to slot 1234. A negative delay, from a clock set back,
    // goes to slot 0.
    for (int64_t t : o->second) ++l.delayMs[std::min(DELAY_MS_MAX, size_t(std::max<int64_t>(0, (now - t) / 1000)))];
    s.momentsUs.erase(o);
  }
  outbox_acked(s.outbox, a.seqs);
}

const char* const USAGE =
    "Usage: tirvahub-load --mqtt mqtt://HOST[:PORT]/PREFIX [--sites N] [--rate R] [--seconds S]\n"
    "                     [--name NAME] [--links L] [--drain S]\n"
    "N sites (NAME-1 ... NAME-N) send R readings a second each for S seconds, then wait up to\n"
    "--drain seconds for the collector's acknowledgements.\n";

}  // namespace

int main(int argc, char** argv) {
  FleetUrl url;
  int sites = 10, rate = 50, seconds = 10, links = 0, drain = 60;
  std::string name = "load";
  const option opts[] = {{"mqtt", required_argument, nullptr, 'm'},  {"sites", required_argument, nullptr, 'n'},
                         {"rate", required_argument, nullptr, 'r'},  {"seconds", required_argument, nullptr, 's'},
                         {"name", required_argument, nullptr, 'a'},  {"links", required_argument, nullptr, 'l'},
                         {"drain", required_argument, nullptr, 'd'}, {nullptr, 0, nullptr, 0}};
  bool haveUrl = false;
  for (int c; (c = getopt_long(argc, argv, "", opts, nullptr)) != -1;) {
    switch (c) {
      case 'm': haveUrl = fleet_url_parse(optarg, url) == FLEET_OK; break;
      case 'n': sites = std::atoi(optarg); break;
      case 'r': rate = std::atoi(optarg); break;
      case 's': seconds = std::atoi(optarg); break;
      case 'a': name = optarg; break;
      case 'l': links = std::atoi(optarg); break;
      case 'd': drain = std::atoi(optarg); break;
      default: std::fputs(USAGE, stderr); return 2;
    }
  }
  // atoi gives 0 for text that is no number, so such a value for sites, rate or seconds ends here
  // too. The longest name is not tested, only the first.
  if (!haveUrl || sites < 1 || rate < 1 || rate > 1000 || seconds < 1 || !fleet_site_valid(name + "-1")) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  // At most 20 connections unless told otherwise: 100 sites share 20 links, five on each.
  if (links <= 0) links = std::min(sites, 20);
  mosquitto_lib_init();
  std::vector<std::unique_ptr<Site>> all;
  std::vector<std::unique_ptr<Link>> ls;
  for (int i = 0; i < links; ++i) {
    auto l = std::make_unique<Link>();
    l->prefix = url.prefix;
    // mosquitto keeps this pointer for the callbacks, so a Link lives on the heap and does not
    // move when the vector grows.
    l->m = mosquitto_new(nullptr, true, l.get());
    mosquitto_int_option(l->m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_connect_v5_callback_set(l->m, on_connect);
    mosquitto_disconnect_v5_callback_set(l->m, on_disconnect);
    mosquitto_message_v5_callback_set(l->m, on_message);
    mosquitto_max_inflight_messages_set(l->m, 1000);
    ls.push_back(std::move(l));
  }
  int64_t start = wall_us();
  // Whole microseconds: 50 a second gives 20000, while 300 gives 3333 and so slightly more than
  // 300 readings a second.
  int64_t stepUs = 1000000 / rate;
  for (int i = 0; i < sites; ++i) {
    auto s = std::make_unique<Site>();
    s->outbox.site = name + "-" + std::to_string(i + 1);
    s->nextUs = start;
    // With 4 sites the first batches go 1, 1.25, 1.5 and 1.75 s after the start.
    s->publishUs = start + 1000000 + int64_t(i) * 1000000 / sites;  // spread over the second
    Link& l = *ls[size_t(i % links)];
    l.sites.push_back(s.get());
    l.byName[s->outbox.site] = s.get();
    all.push_back(std::move(s));
  }
  // Only now do the network threads start, so on_connect finds each link's list of sites complete.
  for (auto& l : ls) {
    mosquitto_connect_async(l->m, url.host.c_str(), url.port, 30);
    mosquitto_loop_start(l->m);
  }
  int64_t endUs = start + int64_t(seconds) * 1000000;
  uint32_t noise = 12345;
  int64_t lastSendMs = 0;
  for (;;) {
    int64_t now = wall_us();
    // One second longer than the readings last, for the slots spread over the second: with 4 sites
    // and 10 s, the fourth sends its last readings at 10.75 s.
    bool making = now < endUs + 1000000;
    if (!making && now > endUs + int64_t(drain) * 1000000) break;
    bool pending = false;
    for (auto& lp : ls) {
      Link& l = *lp;
      std::lock_guard<std::mutex> g(l.lock);
      for (Site* s : l.sites) {
        if (making && now >= s->publishUs) {
          std::vector<FleetReading> rs;
          int64_t until = std::min(now, endUs);
          // Goes on from the last reading made, so a late tick leaves no gap in the moments.
          for (; s->nextUs < until; s->nextUs += stepUs) {
            noise = noise * 1103515245u + 12345u;
            // The remainder is 0 to 8, less 4 gives -4 to 4 µs. The low bits of such a generator
            // repeat quickly, hence the shift.
            rs.push_back({s->nextUs, PERIOD_US + int32_t((noise >> 16) % PERIOD_NOISE_US) - PERIOD_NOISE_US / 2});
          }
          // A fixed step rather than now plus a second, so the slots do not drift with the ticks.
          s->publishUs += 1000000;
          if (!rs.empty()) {
            s->made += rs.size();
            std::vector<int64_t> moments;
            // Copied before rs is moved into the outbox; the ack needs them for the delays.
            for (const FleetReading& x : rs) moments.push_back(x.utcUs);
            uint64_t seq = outbox_add(s->outbox, std::move(rs));
            s->momentsUs[seq] = std::move(moments);
          }
        }
        if (!s->outbox.entries.empty()) pending = true;
        // A link that is down still makes its batches; they wait in the outbox and keep pending
        // true.
        if (!l.up) continue;
        int64_t ms = mono_ms();
        for (const OutboxEntry* e : outbox_due(s->outbox, ms)) {
          std::string t = fleet_topic(url.prefix, s->outbox.site, "readings");
          // QoS 1 covers only the way to the broker. The entry leaves momentsUs when the
          // collector's own ack arrives.
          mosquitto_publish_v5(l.m, nullptr, t.c_str(), int(e->text.size()), e->text.data(), 1, false, nullptr);
        }
        lastSendMs = ms;
      }
    }
    if (!making && !pending) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(TICK_MS));
  }
  (void)lastSendMs;
  uint64_t made = 0, acked = 0;
  std::vector<uint64_t> delays(DELAY_MS_MAX + 1);
  for (auto& l : ls) {
    mosquitto_disconnect_v5(l->m, 0, nullptr);
    // Without force this waits for the thread to end, which it does because of the disconnect just
    // before. No callback runs after it, so the link can be destroyed.
    mosquitto_loop_stop(l->m, false);
    std::lock_guard<std::mutex> g(l->lock);
    for (Site* s : l->sites) made += s->made, acked += s->acked;
    for (size_t i = 0; i <= DELAY_MS_MAX; ++i) delays[i] += l->delayMs[i];
    mosquitto_destroy(l->m);
  }
  // The first slot at which the running count reaches the share wanted: with 200 acknowledged, p99
  // is where it reaches 198. 1.0 gives the largest delay, and with nothing acknowledged the result
  // is -1.
  auto pct = [&](double p) {
    uint64_t want = uint64_t(std::ceil(p * double(acked))), seen = 0;
    for (size_t i = 0; i <= DELAY_MS_MAX; ++i)
      if ((seen += delays[i]) >= want && want > 0) return int64_t(i);
    return int64_t(-1);
  };
  std::printf("sites %d rate %d seconds %d\nreadings made %llu acknowledged %llu\n", sites, rate, seconds,
              (unsigned long long)made, (unsigned long long)acked);
  std::printf("delay from a reading's moment to its acknowledgement, ms: p50 %lld p99 %lld max %lld\n",
              (long long)pct(0.5), (long long)pct(0.99), (long long)pct(1.0));
  mosquitto_lib_cleanup();
  // 1 tells a script that readings were still unacknowledged when the drain time ended; 2 is kept
  // for wrong usage.
  return made == acked ? 0 : 1;
}
