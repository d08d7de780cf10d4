/*
 * Turns the command line into HubOptions, or into one sentence saying what is wrong.
 * hub_options_parse checks a value with its own syntax as getopt_long hands it over, and what
 * depends on several options after the loop, when their order no longer matters. The connection
 * string is parsed by libpq there as well, to find a password in it.
 */
#include "hub/hub_options.h"

#include <getopt.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>

namespace hub {

const char* const HUB_USAGE =
    "usage: tirvahub --mqtt mqtt://HOST[:PORT]/PREFIX --db CONNINFO [--http [ADDR:]PORT]\n"
    "Collects the readings of every recorder site under PREFIX into PostgreSQL.\n"
    "  --mqtt URL               the broker and the topic prefix (mqtts:// for TLS)\n"
    "  --db CONNINFO            PostgreSQL connection, e.g. \"host=/run/postgresql dbname=tirva\";\n"
    "                           a password goes in ~/.pgpass or PGPASSFILE, not here\n"
    "  --http [ADDR:]PORT       serve the sites' page and API there (ADDR 127.0.0.1 unless given)\n"
    "  --mqtt-credentials FILE  the broker's user name and password, one a line\n"
    "  --ca-file FILE           the certificate authority of an mqtts:// broker\n"
    "  --group NAME             collectors of one group share the load (default tirvahub)\n"
    "  --id CLIENTID            a fixed client id: the broker keeps the session across restarts\n"
    "  --help, --version\n";

namespace {

constexpr const char* HTTP_DEFAULT_HOST = "127.0.0.1";

// Starts above every character code, so no option can be mistaken for the '?' getopt_long returns
// on an error.
enum { OPT_MQTT = 256, OPT_DB, OPT_HTTP, OPT_CREDENTIALS, OPT_CA, OPT_GROUP, OPT_ID, OPT_HELP, OPT_VERSION };

// With a null flag getopt_long returns the last column, which the switch tests. The row of zeros
// ends the table.
const option LONG_OPTIONS[] = {
    {"mqtt", required_argument, nullptr, OPT_MQTT},  {"db", required_argument, nullptr, OPT_DB},
    {"http", required_argument, nullptr, OPT_HTTP},  {"mqtt-credentials", required_argument, nullptr, OPT_CREDENTIALS},
    {"ca-file", required_argument, nullptr, OPT_CA}, {"group", required_argument, nullptr, OPT_GROUP},
    {"id", required_argument, nullptr, OPT_ID},      {"help", no_argument, nullptr, OPT_HELP},
    {"version", no_argument, nullptr, OPT_VERSION},  {nullptr, 0, nullptr, 0},
};

// A password on the command line is seen by every user of the machine.
bool conninfo_has_password(const std::string& conninfo, std::string& err) {
  char* perr = nullptr;
  PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), &perr);
  if (!opts) {
    // A string libpq cannot parse also returns true: the caller refuses on true, and err tells the
    // two cases apart.
    err = std::string("--db: ") + (perr ? perr : "not a connection string");
    PQfreemem(perr);
    return true;
  }
  bool has = false;
  // PQconninfoParse fills in only what the string holds, so a password from the environment is not
  // seen here. "password=" with nothing after it passes.
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) has = true;
  PQconninfoFree(opts);
  if (has) err = "--db: keep the password in ~/.pgpass or PGPASSFILE, not on the command line";
  return has;
}

}  // namespace

int hub_options_parse(int argc, char* const* argv, HubOptions& o, std::string& err) {
  o = HubOptions();
  // Zero makes glibc's getopt start afresh, so the function can be called more than once in a
  // process; opterr = 0 leaves the messages to err.
  optind = 0;
  opterr = 0;
  bool haveMqtt = false;
  for (int c; (c = getopt_long(argc, argv, "", LONG_OPTIONS, nullptr)) != -1;) {
    switch (c) {
      case OPT_MQTT:
        if (fleet::fleet_url_parse(optarg, o.mqtt) != fleet::FLEET_OK) {
          err = "--mqtt takes mqtt://HOST[:PORT]/PREFIX or mqtts://HOST[:PORT]/PREFIX";
          return -1;
        }
        haveMqtt = true;
        break;
      case OPT_DB: o.db = optarg; break;
      case OPT_HTTP: {
        web::WebAddress a;
        if (web::web_parse_address(optarg, HTTP_DEFAULT_HOST, a) != 0) {
          err = "--http takes [ADDR:]PORT, e.g. 8088 or 0.0.0.0:8088";
          return -1;
        }
        o.http = a;
        break;
      }
      case OPT_CREDENTIALS: o.credentialsFile = optarg; break;
      case OPT_CA: o.caFile = optarg; break;
      case OPT_GROUP:
        // The name becomes a level of the "$share/GROUP/..." topic, where a '/', '+' or '#' would
        // change the subscription.
        if (!fleet::fleet_site_valid(optarg)) {
          err = "--group takes letters, digits, '-', '_' and '.'";
          return -1;
        }
        o.group = optarg;
        break;
      case OPT_ID: o.clientId = optarg; break;
      // Returns at once, so --help and --version work without --mqtt and --db, and what follows
      // them is not looked at.
      case OPT_HELP: o.mode = HubOptions::HELP; return 0;
      case OPT_VERSION: o.mode = HubOptions::VERSION; return 0;
      default:
        err = std::string("unknown or incomplete option ") + (optind > 0 && optind <= argc ? argv[optind - 1] : "");
        return -1;
    }
  }
  // getopt_long moves plain arguments behind the options, so one given anywhere is found here.
  if (optind < argc) {
    err = std::string("unexpected argument ") + argv[optind];
    return -1;
  }
  if (!haveMqtt || o.db.empty()) {
    err = "--mqtt and --db are needed";
    return -1;
  }
  if (conninfo_has_password(o.db, err)) return -1;
  if (o.mqtt.tls && o.caFile.empty()) {
    err = "mqtts:// needs --ca-file";
    return -1;
  }
  return 0;
}

}  // namespace hub
