// tirvahub's command line.
#pragma once

#include <optional>
#include <string>

#include "common/fleet_message.h"
#include "web/web_server.h"

namespace hub {

struct HubOptions {
  enum Mode { RUN, HELP, VERSION } mode = RUN;
  fleet::FleetUrl mqtt;
  std::string db;                       // libpq connection string, its password in ~/.pgpass or PGPASSFILE
  std::optional<web::WebAddress> http;  // none: no page
  std::string credentialsFile;          // the broker's user and password, one a line
  std::string caFile;
  std::string group = "tirvahub";  // collectors of one group share the sites' readings
  std::string clientId;            // given: the broker keeps the session across restarts
};

// 0, or -1 with err saying what is wrong.
int hub_options_parse(int argc, char* const* argv, HubOptions& o, std::string& err);
extern const char* const HUB_USAGE;

}  // namespace hub
