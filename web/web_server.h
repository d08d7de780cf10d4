// An HTTP server that holds under abuse, on libmicrohttpd, in one thread of its own:
// - a whole-request deadline: a request must be in (line and headers) within
//   requestDeadlineMs of the connection's start, or of the end of the answer before it
//   on a kept-alive connection; else the connection is cut;
// - a small listen backlog, a limit of connections in all and per peer address;
// - keep-alive where the client asks for it, pipelined requests answered in turn;
// - HTTP/1.1 without Host, targets with NUL or bad escapes refused (web_parse_target);
// - Server-Sent Events to at most sseClients clients, each with a bounded queue: a
//   client that cannot keep up is dropped, nobody waits for it.
// What is served is the handler's: it gets the checked request and fills the reply.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "web/web_request.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace web {

struct WebLimits {
  unsigned maxConnections = 512;
  unsigned maxPerAddress = 96;  // more than sseClients: a wall screen and phones behind one router
  unsigned backlog = 64;
  unsigned requestDeadlineMs = 3000;
  unsigned idleSec = 10;  // a response that the client stops reading
  unsigned sseClients = 64;
  size_t sseQueueBytes = 256 * 1024;  // a live client further behind is dropped
  unsigned tickMs = 100;              // how often the feed is polled for live events
  unsigned sseKeepAliveMs = 15000;    // a comment line when nothing else went out
};

struct WebRequest {
  std::string method;  // "GET", "HEAD"
  WebTarget target;
};

// A body produced piece by piece: bytes written into out (at most max), 0 at the end,
// -1 on an error (the answer is cut short).
using WebBodyStream = std::function<long(char* out, size_t max)>;

struct WebReply {
  unsigned status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  const uint8_t* staticBody = nullptr;  // instead of body: bytes that outlive the server
  size_t staticSize = 0;
  WebBodyStream stream;  // instead of body: an answer of unknown length (chunked)
  bool events = false;   // a Server-Sent Events stream; body is its first bytes
  std::vector<std::pair<std::string, std::string>> headers;
};

// Filled by the handler for the server's own thread; it must not block.
using WebHandler = std::function<void(const WebRequest& req, WebReply& out)>;
// Polled every tickMs on the server's thread: the bytes to send to every live client.
using WebFeed = std::function<std::string()>;

struct WebServerState;  // the server thread's own

struct WebServer {
  std::unique_ptr<WebServerState> state;
  WebServer();
  ~WebServer();  // stops it
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;
};

struct WebAddress {
  sockaddr_storage addr{};
  socklen_t len = 0;
  std::string text;  // "127.0.0.1:9101", "[::]:9101"
};

// "[ADDR:]PORT": PORT alone is defaultHost; ADDR is an IPv4 address or an IPv6 address in
// brackets. 0, or -1 for text that is no such address.
int web_parse_address(const std::string& text, const char* defaultHost, WebAddress& out);

// 0 serving, or -1 with errno (the address is taken, not this machine's, ...).
int web_server_start(WebServer& s, const WebAddress& a, const WebLimits& limits, WebHandler handler, WebFeed feed);
void web_server_stop(WebServer& s);
// The port it listens on (for a start on port 0).
int web_server_port(const WebServer& s);

// Answers for the handler.
void web_reply_text(WebReply& out, unsigned status, const std::string& text);
void web_reply_json(WebReply& out, std::string json);

}  // namespace web
