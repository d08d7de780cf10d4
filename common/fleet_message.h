// The messages a recorder site and the collector exchange through an MQTT broker.
//
// Topics lie under a prefix chosen by the operator:
//   PREFIX/SITE/readings  a batch of readings (QoS 1)
//   PREFIX/SITE/status    the site's state (retained; the last will turns it offline)
//   PREFIX/SITE/ack       the collector's word that batches are stored (QoS 1)
// Payloads are lines of ASCII text, the first naming the format and its version, so that
// any language (or a shell with mosquitto_pub) can publish, and a reader parses them
// exactly without a library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fleet {

constexpr int FLEET_VERSION = 1;
constexpr size_t SITE_NAME_MAX = 64;
constexpr size_t BATCH_READINGS_MAX = 10000;  // 200 s of every cycle
constexpr int32_t PERIOD_NONE = -1;           // no input voltage
constexpr int32_t PERIOD_MIN_US = 1;
constexpr int32_t PERIOD_MAX_US = 0xFFFE;
constexpr size_t STATUS_VALUE_MAX = 200;

enum FleetResult : int {
  FLEET_OK = 0,
  FLEET_BAD_HEADER = -1,
  FLEET_BAD_VERSION = -2,
  FLEET_BAD_SITE = -3,
  FLEET_BAD_NUMBER = -4,
  FLEET_BAD_COUNT = -5,
  FLEET_NOT_IN_ORDER = -6,
  FLEET_BAD_LINE = -7,
};

// Site names: letters, digits, '-', '_' and '.', so a name is safe as a topic level, a file
// name and a word of text.
bool fleet_site_valid(std::string_view site);

struct FleetReading {
  int64_t utcUs = 0;               // end of the cycle, microseconds since 1970-01-01 UTC
  int32_t periodUs = PERIOD_NONE;  // mains period, PERIOD_NONE without input
  bool operator==(const FleetReading&) const = default;
};

// "tirva 1 readings SITE SEQ COUNT\n" then COUNT lines "UTC_US PERIOD_US\n" (PERIOD_US "-"
// without input), moments strictly increasing.
struct FleetBatch {
  std::string site;
  uint64_t seq = 0;  // counts the site's batches from 1; a resent batch keeps its number
  std::vector<FleetReading> readings;
};
std::string fleet_encode_batch(const FleetBatch& b);
int fleet_decode_batch(std::string_view text, FleetBatch& out);

// "tirva 1 status SITE\n" then "KEY VALUE\n" lines; readers ignore keys they do not know.
struct FleetStatus {
  std::string site;
  bool online = false;
  double nominalHz = 50;
  std::string source, station, version;
  bool clockSynced = false;
  int64_t clockErrorUs = -1;  // the kernel's estimate of the host clock's error, -1 unknown
  bool operator==(const FleetStatus&) const = default;
};
std::string fleet_encode_status(const FleetStatus& s);
int fleet_decode_status(std::string_view text, FleetStatus& out);

// "tirva 1 ack SITE SEQ...\n": the batches with these numbers are committed.
struct FleetAck {
  std::string site;
  std::vector<uint64_t> seqs;
};
std::string fleet_encode_ack(const FleetAck& a);
int fleet_decode_ack(std::string_view text, FleetAck& out);

// "PREFIX/SITE/KIND".
std::string fleet_topic(std::string_view prefix, std::string_view site, std::string_view kind);
// The site and kind of a topic under prefix; false for topics of other shapes.
bool fleet_topic_split(std::string_view topic, std::string_view prefix, std::string& site, std::string& kind);

// "mqtt://HOST[:PORT]/PREFIX" or "mqtts://…"; PREFIX one or more topic levels without
// wildcards.
struct FleetUrl {
  bool tls = false;
  std::string host;
  int port = 0;
  std::string prefix;
};
constexpr int MQTT_PORT = 1883;
constexpr int MQTTS_PORT = 8883;
int fleet_url_parse(std::string_view text, FleetUrl& out);

}  // namespace fleet
