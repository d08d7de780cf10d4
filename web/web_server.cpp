/*
 * Serves HTTP through libmicrohttpd on one thread of its own. web_server_start sets up the daemon
 * and starts serve, which loops: wait for sockets or the next tick, let MHD run its callbacks, ask
 * the feed for live bytes and queue them to the event clients, then cut requests that are late.
 * on_request hands a parsed target to the handler and sends its reply as a body, a stream or an
 * endless event stream. Handler, feed and callbacks share that thread, so the sets of connections
 * and clients have no lock; web_server_stop touches them only after joining it.
 */
#include "web/web_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_set>

#include "pc/clock.h"

namespace web {
namespace {

constexpr size_t CONNECTION_MEMORY = 32 * 1024;  // request line and headers must fit
constexpr size_t STREAM_BLOCK = 64 * 1024;
// Tells the browser to wait 2000 ms before it reconnects.
constexpr const char* SSE_START = "retry: 2000\n\n";
// A line that starts with a colon is a comment in an event stream: it keeps the connection busy
// and raises no event.
constexpr const char* SSE_KEEP_ALIVE = ": \n\n";

uint64_t now_ms() { return pc::clock_host_ms(); }

// A connection from its start to its close (MHD's socket context).
struct Conn {
  MHD_Connection* c = nullptr;
  uint64_t deadline = 0;  // ms; 0 while an answer is under way
};

// One request (MHD's request context): its target as it came on the request line.
struct Request {
  // Kept from on_uri, because the URL that MHD passes to on_request is already unescaped and could
  // no longer be checked strictly.
  std::string raw;
  bool seen = false;  // the first call has been
};

// A client of the event stream, owned by its MHD response: free_events deletes it. The bytes of
// queue from head on are unsent. suspended mirrors whether MHD has the connection parked, and a
// dropped client gets nothing more.
struct SseClient {
  WebServerState* server = nullptr;
  MHD_Connection* c = nullptr;
  std::string queue;
  size_t head = 0;
  bool suspended = false, dropped = false;
  uint64_t lastSent = 0;
};

}  // namespace

struct WebServerState {
  MHD_Daemon* daemon = nullptr;
  WebLimits limits;
  WebHandler handler;
  WebFeed feed;
  std::thread thread;
  // An eventfd that ends the wait in poll when the server is to stop.
  int wake = -1;
  std::atomic<bool> stop{false};
  std::unordered_set<Conn*> conns;
  std::unordered_set<SseClient*> clients;
  // The port really bound, which differs from the one asked for when that was 0.
  int port = 0;
};

namespace {

int connection_fd(MHD_Connection* c) {
  const MHD_ConnectionInfo* i = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
  return i ? int(i->connect_fd) : -1;
}

Conn* conn_of(MHD_Connection* c) {
  const MHD_ConnectionInfo* i = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return i ? static_cast<Conn*>(i->socket_context) : nullptr;
}

// Only shuts the socket down. The descriptor belongs to MHD, which notices the end, closes it and
// runs the callbacks that free our objects.
void cut(MHD_Connection* c) {
  int fd = connection_fd(c);
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

void on_connection(void* cls, MHD_Connection* c, void** socketContext, MHD_ConnectionNotificationCode code) {
  auto* s = static_cast<WebServerState*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    auto* k = new Conn{c, now_ms() + s->limits.requestDeadlineMs};
    s->conns.insert(k);
    *socketContext = k;
  } else {
    auto* k = static_cast<Conn*>(*socketContext);
    s->conns.erase(k);
    delete k;
    *socketContext = nullptr;
  }
}

// What this returns becomes the request context that on_request reads and on_completed deletes.
void* on_uri(void*, const char* uri, MHD_Connection*) { return new Request{uri ? uri : ""}; }

void on_completed(void* cls, MHD_Connection* c, void** requestContext, MHD_RequestTerminationCode) {
  auto* s = static_cast<WebServerState*>(cls);
  delete static_cast<Request*>(*requestContext);
  *requestContext = nullptr;
  // The next request on a kept-alive connection has the same time to come in.
  if (Conn* k = conn_of(c)) k->deadline = now_ms() + s->limits.requestDeadlineMs;
}

ssize_t read_stream(void* cls, uint64_t, char* buf, size_t max) {
  long n = (*static_cast<WebBodyStream*>(cls))(buf, max);
  if (n < 0) return MHD_CONTENT_READER_END_WITH_ERROR;
  // 0 must be translated: returned as it is, it would tell MHD that no data is ready yet, and the
  // answer would not end.
  if (n == 0) return MHD_CONTENT_READER_END_OF_STREAM;
  return ssize_t(n);
}
void free_stream(void* cls) { delete static_cast<WebBodyStream*>(cls); }

ssize_t read_events(void* cls, uint64_t, char* buf, size_t max) {
  auto* k = static_cast<SseClient*>(cls);
  if (k->dropped) return MHD_CONTENT_READER_END_WITH_ERROR;
  size_t have = k->queue.size() - k->head;
  if (have == 0) {  // parked until the feed brings more
    // Returning 0 alone would have MHD ask again at once, over and over. Suspended, the connection
    // rests until broadcast or web_server_stop resumes it.
    k->queue.clear();
    k->head = 0;
    k->suspended = true;
    MHD_suspend_connection(k->c);
    return 0;
  }
  size_t n = std::min(have, max);
  std::memcpy(buf, k->queue.data() + k->head, n);
  k->head += n;
  // Sent bytes are erased only after more than 64 KiB of them have gathered, so the rest is not
  // moved at each call.
  if (k->head > STREAM_BLOCK) {
    k->queue.erase(0, k->head);
    k->head = 0;
  }
  return ssize_t(n);
}

// MHD calls this when the response is destroyed, whether the client left, was dropped or the
// server stops.
void free_events(void* cls) {
  auto* k = static_cast<SseClient*>(cls);
  k->server->clients.erase(k);
  delete k;
}

// Takes over r. Destroying it gives up only our reference, as a queued response is held by MHD
// until it is sent; if queueing failed, it is freed here along with its callback's object.
MHD_Result queue(MHD_Connection* c, unsigned status, MHD_Response* r, const WebReply& reply) {
  if (!r) return MHD_NO;
  MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
  MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
  for (const auto& [name, value] : reply.headers) MHD_add_response_header(r, name.c_str(), value.c_str());
  MHD_Result q = MHD_queue_response(c, status, r);
  MHD_destroy_response(r);
  return q;
}

// A refusal closes the connection: its slot goes to the next client at once.
MHD_Result refuse(MHD_Connection* c, unsigned status, const std::string& why) {
  WebReply r;
  web_reply_text(r, status, why);
  r.headers.emplace_back(MHD_HTTP_HEADER_CONNECTION, "close");
  if (status == MHD_HTTP_METHOD_NOT_ALLOWED) r.headers.emplace_back(MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
  // The text is copied because r is gone when this returns, before MHD sends it.
  return queue(c, status, MHD_create_response_from_buffer(r.body.size(), r.body.data(), MHD_RESPMEM_MUST_COPY), r);
}

MHD_Result answer_events(WebServerState* s, MHD_Connection* c, WebReply& reply) {
  if (s->clients.size() >= s->limits.sseClients) {
    WebReply busy;
    web_reply_text(busy, MHD_HTTP_SERVICE_UNAVAILABLE, "too many live clients; try again later\n");
    busy.headers.emplace_back("Retry-After", "10");
    busy.headers.emplace_back(MHD_HTTP_HEADER_CONNECTION, "close");
    return queue(c, MHD_HTTP_SERVICE_UNAVAILABLE,
                 MHD_create_response_from_buffer(busy.body.size(), busy.body.data(), MHD_RESPMEM_MUST_COPY), busy);
  }
  // Whatever the handler put in the body goes out first, ahead of the feed's bytes.
  auto* k = new SseClient{s, c, SSE_START + reply.body, 0, false, false, now_ms()};
  MHD_Response* r = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, STREAM_BLOCK, &read_events, k, &free_events);
  if (!r) {
    // Without a response nobody would call free_events.
    delete k;
    return MHD_NO;
  }
  // Must come before queue: if that fails, free_events runs inside it and takes the client out
  // again.
  s->clients.insert(k);
  reply.contentType = "text/event-stream; charset=utf-8";
  reply.headers.emplace_back(MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
  reply.headers.emplace_back("X-Accel-Buffering", "no");  // a reverse proxy passes each event on at once
  return queue(c, reply.status, r, reply);
}

// MHD calls this several times for a request: with the headers, with each piece of a body, and at
// last with an upload size of 0. Only that last call gets past the seen test and is answered.
MHD_Result on_request(void* cls, MHD_Connection* c, const char*, const char* method, const char* version, const char*,
                      size_t* uploadSize, void** requestContext) {
  auto* s = static_cast<WebServerState*>(cls);
  auto* rq = static_cast<Request*>(*requestContext);
  if (!rq) return MHD_NO;
  // Refusals go at once (and close the connection: a body may follow).
  if (std::strcmp(version, MHD_HTTP_VERSION_1_1) == 0 &&
      !MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST))
    return refuse(c, MHD_HTTP_BAD_REQUEST, "HTTP/1.1 needs Host\n");
  if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 && std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0)
    return refuse(c, MHD_HTTP_METHOD_NOT_ALLOWED, "only GET and HEAD\n");
  // An answer is queued once the whole request is in, so the connection can stay open:
  // the first call only says the headers are there, a body is read and dropped.
  if (!rq->seen || *uploadSize != 0) {
    rq->seen = true;
    *uploadSize = 0;
    return MHD_YES;
  }
  if (Conn* k = conn_of(c)) k->deadline = 0;  // the request is in: its answer is not timed
  WebRequest req;
  req.method = method;
  int parsed = web_parse_target(rq->raw, req.target);
  if (parsed == WEB_PARSE_TOO_LONG) return refuse(c, MHD_HTTP_URI_TOO_LONG, "target too long\n");
  if (parsed != WEB_PARSE_OK) return refuse(c, MHD_HTTP_BAD_REQUEST, "bad target\n");
  WebReply reply;
  // Runs on the server's thread: while the handler works, no other client is served.
  s->handler(req, reply);
  if (reply.events) return answer_events(s, c, reply);
  MHD_Response* r;
  if (reply.stream) {
    // The stream moves to the heap because MHD reads it after this function has returned;
    // free_stream deletes it.
    r = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, STREAM_BLOCK, &read_stream,
                                          new WebBodyStream(std::move(reply.stream)), &free_stream);
  } else if (reply.staticBody) {
    // Not copied, so the bytes must outlive the response.
    r = MHD_create_response_from_buffer(reply.staticSize, const_cast<uint8_t*>(reply.staticBody),
                                        MHD_RESPMEM_PERSISTENT);
  } else {
    r = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
  }
  return queue(c, reply.status, r, reply);
}

// New live bytes to every client; those too far behind are dropped.
void broadcast(WebServerState* s, const std::string& bytes, uint64_t now) {
  for (SseClient* k : s->clients) {
    if (k->dropped) continue;
    std::string_view add = bytes;
    // Without news, a client gets a keep-alive only when nothing was queued for it during
    // sseKeepAliveMs.
    if (add.empty()) {
      if (now - k->lastSent < s->limits.sseKeepAliveMs) continue;
      add = SSE_KEEP_ALIVE;
    }
    // Counts unsent bytes only: with a limit of 1000, 900 waiting and 200 new drop the client. New
    // bytes are queued whole or not at all, so an event is not torn.
    if (k->queue.size() - k->head + add.size() > s->limits.sseQueueBytes) {
      k->dropped = true;
      // MHD does not look at a suspended connection, so it must be resumed to notice the cut. The
      // client is freed in a later MHD_run, not here, and the set stays unchanged under the loop.
      if (k->suspended) {
        k->suspended = false;
        MHD_resume_connection(k->c);
      }
      cut(k->c);
      continue;
    }
    k->queue.append(add);
    k->lastSent = now;
    if (k->suspended) {
      k->suspended = false;
      MHD_resume_connection(k->c);
    }
  }
}

void cut_late_requests(WebServerState* s, uint64_t now, uint64_t* nextDeadline) {
  *nextDeadline = UINT64_MAX;
  for (Conn* k : s->conns) {
    if (k->deadline == 0) continue;
    if (now >= k->deadline) {
      cut(k->c);
      // Cut once; 0 keeps later rounds from cutting it again.
      k->deadline = 0;
    } else {
      *nextDeadline = std::min(*nextDeadline, k->deadline);
    }
  }
}

void serve(WebServerState* s) {
  const MHD_DaemonInfo* info = MHD_get_daemon_info(s->daemon, MHD_DAEMON_INFO_EPOLL_FD);
  int epollFd = info ? info->epoll_fd : -1;
  uint64_t nextTick = now_ms(), nextDeadline = 0;
  while (!s->stop.load()) {
    uint64_t now = now_ms();
    // The shortest wait wins: with the tick due in 50 ms, a deadline in 15 and MHD asking for 30,
    // poll waits 15 ms at most.
    uint64_t wait = nextTick > now ? nextTick - now : 0;
    if (nextDeadline > now) wait = std::min(wait, nextDeadline - now);
    MHD_UNSIGNED_LONG_LONG mhd;
    if (MHD_get_timeout(s->daemon, &mhd) == MHD_YES) wait = std::min<uint64_t>(wait, mhd);
    pollfd fds[2] = {{epollFd, POLLIN, 0}, {s->wake, POLLIN, 0}};
    poll(fds, 2, int(wait));
    if (fds[1].revents & POLLIN) {
      uint64_t v;
      // Resets the eventfd's counter; otherwise poll would return at once from then on.
      ssize_t got = read(s->wake, &v, sizeof v);
      (void)got;
    }
    MHD_run(s->daemon);
    now = now_ms();
    if (now >= nextTick) {
      std::string bytes = s->feed ? s->feed() : std::string();
      broadcast(s, bytes, now);
      // Counted from now, so ticks missed during a slow round are not made up.
      nextTick = now + s->limits.tickMs;
      MHD_run(s->daemon);  // resumed clients get their bytes now
    }
    cut_late_requests(s, now, &nextDeadline);
  }
}

bool parse_port(const std::string& t, uint16_t& port) {
  // At most five digits, so strtol cannot overflow; 70000 still fails the range below. Port 0
  // passes and lets the system choose.
  if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return false;
  long v = std::strtol(t.c_str(), nullptr, 10);
  if (v < 0 || v > 65535) return false;
  port = uint16_t(v);
  return true;
}

}  // namespace

int web_parse_address(const std::string& text, const char* defaultHost, WebAddress& out) {
  out = WebAddress{};
  // The last colon, as IPv6 has its own: "[::1]:8080" splits into "[::1]" and "8080". Text without
  // a colon is a port on defaultHost. Hosts must be numeric, and ":8080" fails because its host is
  // empty.
  size_t colon = text.rfind(':');
  std::string host = colon == std::string::npos ? defaultHost : text.substr(0, colon);
  uint16_t port;
  if (!parse_port(colon == std::string::npos ? text : text.substr(colon + 1), port)) return -1;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    auto* a = reinterpret_cast<sockaddr_in6*>(&out.addr);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(port);
    if (inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &a->sin6_addr) != 1) return -1;
    out.len = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&out.addr);
    a->sin_family = AF_INET;
    a->sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &a->sin_addr) != 1) return -1;
    out.len = sizeof *a;
  }
  out.text = host + ":" + std::to_string(port);
  return 0;
}

int web_server_start(WebServer& server, const WebAddress& a, const WebLimits& limits, WebHandler handler,
                     WebFeed feed) {
  web_server_stop(server);
  auto s = std::make_unique<WebServerState>();
  s->limits = limits;
  s->handler = std::move(handler);
  s->feed = std::move(feed);
  s->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (s->wake < 0) return -1;
  // No threading flag, so MHD starts no thread and works only when serve calls MHD_run. Parking
  // event clients needs the suspend flag.
  unsigned flags = MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
  if (a.addr.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
  // The state stays at this address when its unique_ptr moves into server, so the callbacks and
  // the thread can keep the pointer.
  WebServerState* p = s.get();
  s->daemon = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &on_request, p, MHD_OPTION_SOCK_ADDR, reinterpret_cast<const sockaddr*>(&a.addr),
      MHD_OPTION_CONNECTION_LIMIT, limits.maxConnections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.maxPerAddress,
      MHD_OPTION_CONNECTION_TIMEOUT, limits.idleSec, MHD_OPTION_CONNECTION_MEMORY_LIMIT, CONNECTION_MEMORY,
      MHD_OPTION_LISTEN_BACKLOG_SIZE, limits.backlog, MHD_OPTION_NOTIFY_CONNECTION, &on_connection, p,
      MHD_OPTION_NOTIFY_COMPLETED, &on_completed, p, MHD_OPTION_URI_LOG_CALLBACK, &on_uri, p, MHD_OPTION_END);
  if (!s->daemon) {
    // close may change errno, and the caller should see why the daemon did not start.
    int saved = errno;
    close(s->wake);
    errno = saved;
    return -1;
  }
  if (const MHD_DaemonInfo* i = MHD_get_daemon_info(s->daemon, MHD_DAEMON_INFO_LISTEN_FD)) {
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    if (getsockname(i->listen_fd, reinterpret_cast<sockaddr*>(&bound), &len) == 0)
      s->port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  }
  // The server's thread leaves the stop signals to the program's main thread.
  sigset_t stops, old;
  // A new thread inherits the signal mask, so the signals are blocked just before it starts and
  // the caller's mask is restored after. With SIGPIPE blocked, a write to a closed socket fails
  // with an error instead of ending the program.
  sigemptyset(&stops);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&stops, sig);
  pthread_sigmask(SIG_BLOCK, &stops, &old);
  s->thread = std::thread(serve, p);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  server.state = std::move(s);
  return 0;
}

void web_server_stop(WebServer& server) {
  if (!server.state) return;
  WebServerState* s = server.state.get();
  // The flag is set before the wake-up, or the thread could wake, find it unset and wait again.
  // The handler and the feed must not call this: their thread cannot join itself.
  s->stop.store(true);
  uint64_t one = 1;
  ssize_t put = write(s->wake, &one, sizeof one);
  (void)put;
  if (s->thread.joinable()) s->thread.join();
  // Parked clients are let go so that the daemon can close them.
  for (SseClient* k : s->clients) {
    k->dropped = true;
    if (k->suspended) MHD_resume_connection(k->c);
  }
  // Closing the connections runs on_connection and free_events, which still use the state, so it
  // is released only afterwards.
  MHD_stop_daemon(s->daemon);
  close(s->wake);
  server.state.reset();
}

WebServer::WebServer() = default;
WebServer::~WebServer() { web_server_stop(*this); }

int web_server_port(const WebServer& s) { return s.state ? s.state->port : 0; }

void web_reply_text(WebReply& out, unsigned status, const std::string& text) {
  out.status = status;
  out.contentType = "text/plain; charset=utf-8";
  out.body = text;
}

void web_reply_json(WebReply& out, std::string json) {
  out.status = MHD_HTTP_OK;
  out.contentType = "application/json";
  out.body = std::move(json);
  out.headers.emplace_back(MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
}

}  // namespace web
