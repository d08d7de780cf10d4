// The collector's page and its API, served from a thread of libmicrohttpd's with a
// PostgreSQL connection of its own: everything shown is read from the database.
#pragma once

#include <libpq-fe.h>

#include <mutex>
#include <string>

#include "hub/hub_options.h"

struct MHD_Daemon;

namespace hub {

struct HttpServer {
  MHD_Daemon* daemon = nullptr;
  std::string conninfo;
  std::mutex lock;  // over conn
  PGconn* conn = nullptr;
};

int http_start(HttpServer& h, const HubOptions& o, std::string& err);
void http_stop(HttpServer& h);

// One API answer: status and body.
struct ApiAnswer {
  int status = 200;
  std::string type = "application/json";
  std::string body;
};
// GET path with its query arguments already split; reads what it needs through conn.
ApiAnswer api_answer(PGconn* conn, const std::string& path, const std::string& site, const std::string& from,
                     const std::string& to, const std::string& limit);

}  // namespace hub
