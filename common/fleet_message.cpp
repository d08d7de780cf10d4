/*
 * Turns batches of readings, site status and acknowledgements into line-based text and back, and
 * builds and splits the topics and broker URL they travel by. The three messages share one first
 * line, written by first_line and checked by header, which hands the decoders the words left on
 * that line and leaves the body in the text. Decoding works on views that take shortens word by
 * word and number converts whole. Encoders check nothing; decoders return a FLEET_ code at the
 * first mismatch and may have filled part of the output by then.
 */
#include "common/fleet_message.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace fleet {
namespace {

constexpr std::string_view MAGIC = "tirva";
constexpr std::string_view KIND_READINGS = "readings";
constexpr std::string_view KIND_STATUS = "status";
constexpr std::string_view KIND_ACK = "ack";
constexpr std::string_view NO_INPUT = "-";
constexpr int PORT_MAX = 65535;

// Splits off the text up to the next separator; false once nothing is left.
bool take(std::string_view& text, char sep, std::string_view& word) {
  if (text.empty()) return false;
  size_t at = text.find(sep);
  word = text.substr(0, at);
  // A separator at the very end leaves no empty last word: "a " gives "a" and then false, just as
  // "a" does. One in the middle does: "a  b" gives "a", an empty word and "b".
  text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
  return true;
}

// The whole word must be the number: "12x" returns false although v may already hold 12, so v
// counts only after true. A value too large for T fails as well.
template <typename T>
bool number(std::string_view s, T& v) {
  // Twenty characters hold the largest unsigned 64-bit value and the smallest signed one with its
  // minus.
  if (s.empty() || s.size() > 20) return false;
  if (s[0] == '+' || (s.size() > 1 && s[0] == '0')) return false;  // one spelling per value
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

// The first line: "tirva VERSION KIND SITE" and the words after it.
int header(std::string_view& text, std::string_view kind, std::string& site, std::string_view& rest) {
  std::string_view line, word;
  size_t nl = text.find('\n');
  if (nl == std::string_view::npos) return FLEET_BAD_HEADER;
  line = text.substr(0, nl);
  text = text.substr(nl + 1);
  if (!take(line, ' ', word) || word != MAGIC) return FLEET_BAD_HEADER;
  int version = 0;
  if (!take(line, ' ', word) || !number(word, version)) return FLEET_BAD_HEADER;
  // Tested before the kind and the site, so a message of another version gets this code whatever
  // its later words look like.
  if (version != FLEET_VERSION) return FLEET_BAD_VERSION;
  if (!take(line, ' ', word) || word != kind) return FLEET_BAD_HEADER;
  if (!take(line, ' ', word) || !fleet_site_valid(word)) return FLEET_BAD_SITE;
  site.assign(word);
  rest = line;
  return FLEET_OK;
}

// Ends without a newline, since batches and acks put further words on the same line; each caller
// closes it.
std::string first_line(std::string_view kind, std::string_view site) {
  std::string s(MAGIC);
  s += ' ';
  s += std::to_string(FLEET_VERSION);
  s += ' ';
  s += kind;
  s += ' ';
  s += site;
  return s;
}

// Bytes from 0x80 up pass, so UTF-8 text is kept. The unsigned char matters: as negative chars
// those bytes would fall below 0x20.
bool text_value_ok(std::string_view v) {
  if (v.size() > STATUS_VALUE_MAX) return false;
  for (unsigned char c : v)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

void put(std::string& out, std::string_view key, std::string_view value) {
  out += key;
  out += ' ';
  out += value;
  out += '\n';
}

}  // namespace

// The letters allowed include neither the space that parts the header's words nor the slash that
// parts topic levels, so a valid site stays one word and one level.
bool fleet_site_valid(std::string_view site) {
  if (site.empty() || site.size() > SITE_NAME_MAX || site == "." || site == "..") return false;
  for (char c : site) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string fleet_encode_batch(const FleetBatch& b) {
  std::string out = first_line(KIND_READINGS, b.site);
  out += ' ' + std::to_string(b.seq) + ' ' + std::to_string(b.readings.size()) + '\n';
  // A 16-digit time and a 5-digit period take 23 bytes with the space and newline.
  out.reserve(out.size() + b.readings.size() * 24);
  char line[48];
  for (const FleetReading& r : b.readings) {
    int n = r.periodUs == PERIOD_NONE ? std::snprintf(line, sizeof line, "%lld -\n", (long long)r.utcUs)
                                      : std::snprintf(line, sizeof line, "%lld %d\n", (long long)r.utcUs, r.periodUs);
    out.append(line, size_t(n));
  }
  return out;
}

int fleet_decode_batch(std::string_view text, FleetBatch& out) {
  std::string_view rest, word;
  if (int rc = header(text, KIND_READINGS, out.site, rest); rc != FLEET_OK) return rc;
  size_t count = 0;
  if (!take(rest, ' ', word) || !number(word, out.seq) || out.seq == 0) return FLEET_BAD_NUMBER;
  if (!take(rest, ' ', word) || !number(word, count) || !rest.empty()) return FLEET_BAD_NUMBER;
  // Checked before reserve, so a huge count in the header is refused without allocating for it.
  if (count > BATCH_READINGS_MAX) return FLEET_BAD_COUNT;
  // Every line ends in a newline: a payload cut short loses its last reading visibly.
  if (!text.empty() && text.back() != '\n') return FLEET_BAD_COUNT;
  out.readings.clear();
  out.readings.reserve(count);
  std::string_view line;
  while (take(text, '\n', line)) {
    std::string_view utc, period;
    if (!take(line, ' ', utc) || !take(line, ' ', period) || !line.empty()) return FLEET_BAD_LINE;
    FleetReading r;
    if (!number(utc, r.utcUs) || r.utcUs <= 0) return FLEET_BAD_NUMBER;
    if (period == NO_INPUT) {
      r.periodUs = PERIOD_NONE;
    } else if (!number(period, r.periodUs) || r.periodUs < PERIOD_MIN_US || r.periodUs > PERIOD_MAX_US) {
      return FLEET_BAD_NUMBER;
    }
    // Equal times are refused too: each reading must be later than the one before.
    if (!out.readings.empty() && r.utcUs <= out.readings.back().utcUs) return FLEET_NOT_IN_ORDER;
    // One line too many stops here, before the vector outgrows its count; too few are caught after
    // the loop.
    if (out.readings.size() == count) return FLEET_BAD_COUNT;
    out.readings.push_back(r);
  }
  if (out.readings.size() != count) return FLEET_BAD_COUNT;
  return FLEET_OK;
}

std::string fleet_encode_status(const FleetStatus& s) {
  std::string out = first_line(KIND_STATUS, s.site) + '\n';
  char hz[32];
  std::snprintf(hz, sizeof hz, "%g", s.nominalHz);
  put(out, "state", s.online ? "online" : "offline");
  put(out, "nominal_hz", hz);
  put(out, "source", s.source);
  put(out, "station", s.station);
  put(out, "version", s.version);
  put(out, "clock", s.clockSynced ? "synced" : "unsynced");
  put(out, "clock_error_us", std::to_string(s.clockErrorUs));
  return out;
}

int fleet_decode_status(std::string_view text, FleetStatus& out) {
  std::string_view rest;
  // Starting from defaults means a status that leaves out a key decodes with that key's default,
  // not with what out held before.
  out = FleetStatus();
  if (int rc = header(text, KIND_STATUS, out.site, rest); rc != FLEET_OK) return rc;
  if (!rest.empty()) return FLEET_BAD_HEADER;
  std::string_view line, key;
  while (take(text, '\n', line)) {
    // Keys not listed below are passed over, though their values must still be clean text. A
    // repeated key overwrites the earlier value.
    if (!take(line, ' ', key) || !text_value_ok(line)) return FLEET_BAD_LINE;
    if (key == "state") {
      if (line != "online" && line != "offline") return FLEET_BAD_LINE;
      out.online = line == "online";
    } else if (key == "nominal_hz") {
      double v = 0;
      auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
      // Written as a negated range so that "nan", which from_chars accepts, fails along with zero,
      // negatives and infinity.
      if (ec != std::errc() || p != line.data() + line.size() || !(v > 0 && v < 1000)) return FLEET_BAD_NUMBER;
      out.nominalHz = v;
    } else if (key == "source") {
      out.source = line;
    } else if (key == "station") {
      out.station = line;
    } else if (key == "version") {
      out.version = line;
    } else if (key == "clock") {
      out.clockSynced = line == "synced";
    } else if (key == "clock_error_us") {
      if (line != "-1" && !number(line, out.clockErrorUs)) return FLEET_BAD_NUMBER;
      if (line == "-1") out.clockErrorUs = -1;
    }
  }
  return FLEET_OK;
}

std::string fleet_encode_ack(const FleetAck& a) {
  std::string out = first_line(KIND_ACK, a.site);
  for (uint64_t s : a.seqs) out += ' ' + std::to_string(s);
  out += '\n';
  return out;
}

int fleet_decode_ack(std::string_view text, FleetAck& out) {
  std::string_view rest, word;
  if (int rc = header(text, KIND_ACK, out.site, rest); rc != FLEET_OK) return rc;
  // An ack is its first line alone.
  if (!text.empty()) return FLEET_BAD_LINE;
  out.seqs.clear();
  while (take(rest, ' ', word)) {
    uint64_t s = 0;
    if (!number(word, s) || s == 0) return FLEET_BAD_NUMBER;
    out.seqs.push_back(s);
  }
  // An ack must name at least one batch, so one encoded from an empty list is refused here.
  return out.seqs.empty() ? FLEET_BAD_COUNT : FLEET_OK;
}

std::string fleet_topic(std::string_view prefix, std::string_view site, std::string_view kind) {
  std::string t(prefix);
  t += '/';
  t += site;
  t += '/';
  t += kind;
  return t;
}

bool fleet_topic_split(std::string_view topic, std::string_view prefix, std::string& site, std::string& kind) {
  // The length test comes first so that the index after the prefix exists. The slash test keeps
  // the prefix "grid" from matching "grid2/x/ack".
  if (topic.size() <= prefix.size() + 1 || topic.substr(0, prefix.size()) != prefix || topic[prefix.size()] != '/')
    return false;
  std::string_view rest = topic.substr(prefix.size() + 1);
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return false;
  std::string_view s = rest.substr(0, slash), k = rest.substr(slash + 1);
  // The kind is a single level, so deeper topics are refused; site and kind are untouched on every
  // false.
  if (!fleet_site_valid(s) || k.empty() || k.find('/') != std::string_view::npos) return false;
  site.assign(s);
  kind.assign(k);
  return true;
}

int fleet_url_parse(std::string_view text, FleetUrl& out) {
  constexpr std::string_view PLAIN = "mqtt://", SECURE = "mqtts://";
  out = FleetUrl();
  if (text.substr(0, PLAIN.size()) == PLAIN) {
    text.remove_prefix(PLAIN.size());
  } else if (text.substr(0, SECURE.size()) == SECURE) {
    out.tls = true;
    text.remove_prefix(SECURE.size());
  } else {
    return FLEET_BAD_HEADER;
  }
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) return FLEET_BAD_LINE;
  std::string_view authority = text.substr(0, slash), prefix = text.substr(slash + 1);
  if (authority.find('@') != std::string_view::npos) return FLEET_BAD_LINE;  // credentials belong in a file
  std::string_view host = authority;
  out.port = out.tls ? MQTTS_PORT : MQTT_PORT;
  // Brackets keep the address's own colons apart from the port's: "[::1]:1884" gives host "::1"
  // and port 1884.
  if (!authority.empty() && authority[0] == '[') {  // [v6 address]
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return FLEET_BAD_LINE;
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':' || !number(after.substr(1), out.port)) return FLEET_BAD_NUMBER;
    }
  } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    if (!number(authority.substr(colon + 1), out.port)) return FLEET_BAD_NUMBER;
  }
  if (out.port < 1 || out.port > PORT_MAX) return FLEET_BAD_NUMBER;
  if (host.empty()) return FLEET_BAD_LINE;
  for (char c : host)
    if (c <= ' ' || c == '/' || c == '?' || c == '#') return FLEET_BAD_LINE;
  // The trailing slash has to be caught here, because take drops an empty last level and the loop
  // below would not see it.
  if (prefix.empty() || prefix.back() == '/' || prefix[0] == '$') return FLEET_BAD_LINE;
  // Empty levels such as "a//b" are refused, and so are + and #, which are wildcards in MQTT and
  // cannot be published to.
  std::string_view level, p = prefix;
  while (take(p, '/', level))
    if (level.empty() || level.find_first_of("+#") != std::string_view::npos) return FLEET_BAD_LINE;
  out.host.assign(host);
  out.prefix.assign(prefix);
  return FLEET_OK;
}

}  // namespace fleet
