// The collector's page and its API, on the server face the recorder's page uses, with a
// PostgreSQL connection of its own: everything shown is read from the database.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

#include "web/web_server.h"

namespace hub {

struct HttpServer {
  web::WebServer server;
  std::string conninfo;
  PGconn* conn = nullptr;  // the server thread's
  ~HttpServer();
};

// 0 serving, or -1 with err.
int http_start(HttpServer& h, const web::WebAddress& at, const std::string& conninfo, std::string& err);
void http_stop(HttpServer& h);

// One API answer for a checked request; reads what it needs through conn.
void api_answer(PGconn* conn, const web::WebTarget& target, web::WebReply& out);

}  // namespace hub
