// The server face on loopback, met with raw sockets as a client, a slow client and an
// attacker would: keep-alive and pipelining, refusals, the request deadline, limits per
// address, and live clients that are bounded and dropped when they do not keep up.
#include "pc/clock.h"
#include "web/web_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <string>
#include <vector>

namespace {

using namespace web;

// Runs the real server on a loopback port and talks to it through plain sockets. Served starts it
// with a small handler and a feed of adjustable size, and stops it on destruction; dial, send_all
// and receive form the client. The tests shrink one limit at a time through WebLimits and watch
// from outside for the answer, or for the connection being closed. Waits are bounded by this
// clock, so a silent server fails a test instead of hanging it.
uint64_t now_ms() { return pc::clock_host_ms(); }

// Returns a connected blocking socket that the caller closes, or -1. from picks the source
// address, which lets one machine appear as several clients; the source port stays 0, so the
// system chooses it.
int dial(int port, const char* from = nullptr) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (from) {
    sockaddr_in src{};
    src.sin_family = AF_INET;
    inet_pton(AF_INET, from, &src.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) {
      close(fd);
      return -1;
    }
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void send_all(int fd, const std::string& s) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE would end
  // the test program.
  ASSERT_EQ(send(fd, s.data(), s.size(), MSG_NOSIGNAL), ssize_t(s.size()));
}

// What arrives until the peer closes, `until` is seen, or waitMs pass; *closed tells.
std::string receive(int fd, int waitMs, const std::string& until = "", bool* closed = nullptr) {
  std::string got;
  uint64_t end = now_ms() + uint64_t(waitMs);
  if (closed) *closed = false;
  while (now_ms() < end) {
    pollfd p{fd, POLLIN, 0};
    // Waits just for the time left, so data trickling in cannot stretch the total beyond waitMs.
    if (poll(&p, 1, int(end - now_ms())) <= 0) break;
    char buf[65536];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    // Zero is an orderly close and a negative value an error such as a reset; both count as
    // closed.
    if (n <= 0) {
      if (closed) *closed = true;
      break;
    }
    got.append(buf, size_t(n));
    // Searches the whole text so far, since the marker may be split between two reads. The result
    // can hold more than the marker.
    if (!until.empty() && got.find(until) != std::string::npos) break;
  }
  return got;
}

size_t count_of(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

struct Served {
  WebServer server;
  int port = 0;
  // Atomic because the test changes it while the server is calling the feed.
  std::atomic<int> feedBytes{0};
  explicit Served(WebLimits limits = WebLimits{}) {
    WebAddress a;
    // Port 0 lets the system pick a free one, which is known only after the start.
    EXPECT_EQ(web_parse_address("127.0.0.1:0", "127.0.0.1", a), 0);
    auto handler = [](const WebRequest& req, WebReply& out) {
      if (req.target.path == "/") {
        web_reply_text(out, 200, "hello\n");
      } else if (req.target.path == "/live") {
        // Makes the reply a live stream: the body goes out first and the feed's text follows on
        // every tick.
        out.events = true;
        out.body = "event: hello\ndata: {}\n\n";
      } else {
        web_reply_text(out, 404, "no such page\n");
      }
    };
    auto feed = [this] { return std::string(size_t(feedBytes.load()), 'x'); };
    EXPECT_EQ(web_server_start(server, a, limits, handler, feed), 0);
    port = web_server_port(server);
  }
  // The feed reads feedBytes through this, so the server has to stop before the members go away.
  ~Served() { web_server_stop(server); }
};

TEST(WebServer, KeepsAliveAndAnswersPipelinedRequestsInTurn) {
  Served s;
  int fd = dial(s.port);
  ASSERT_GE(fd, 0);
  std::string get = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
  // Three requests in one write. The answers may arrive together or apart, so the loop below
  // counts them in the collected text.
  send_all(fd, get + get + get);
  std::string got;
  bool closed = false;
  while (count_of(got, "hello\n") < 3 && !closed) got += receive(fd, 5000, "hello\n", &closed);
  EXPECT_EQ(count_of(got, "HTTP/1.1 200"), 3u) << got;
  EXPECT_EQ(got.find("Connection: close"), std::string::npos);
  EXPECT_FALSE(closed);
  send_all(fd, get);  // still open for the next one
  EXPECT_EQ(count_of(receive(fd, 5000, "hello\n"), "HTTP/1.1 200"), 1u);
  close(fd);
}

TEST(WebServer, RefusesWhatIsNoPlainRequest) {
  Served s;
  struct Case {
    std::string request;
    const char* status;
  };
  // Escapes are judged after decoding, so /..%2f counts as a parent path. The long path exceeds
  // the target limit and gives 414; the long header gives 431.
  const Case cases[] = {
      {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},  // no Host
      {"GET / HTTP/1.0\r\n\r\n", "HTTP/1.1 200"},  // 1.0 needs none
      {"GET /%00 HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
      {"GET /..%2f HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
      {"GET /%2e%2e/x HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
      {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", "HTTP/1.1 405"},
      {"DELETE / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405"},
      {"GET /elsewhere HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404"},
      {"GET /" + std::string(3000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 414"},
      {"GET / HTTP/1.1\r\nHost: x\r\nX: " + std::string(40000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
  };
  for (const Case& c : cases) {
    // A new connection for each case, as a refusal may close the one it came on.
    int fd = dial(s.port);
    ASSERT_GE(fd, 0);
    // The result is left unchecked: the server may refuse and close before it has taken a long
    // request in full.
    send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL);
    std::string got = receive(fd, 5000, "\r\n\r\n");
    EXPECT_EQ(got.rfind(c.status, 0), 0u) << c.request.substr(0, 60) << " -> " << got.substr(0, 60);
    close(fd);
  }
}

TEST(WebServer, CutsARequestThatTakesLongerThanTheDeadline) {
  WebLimits l;
  l.requestDeadlineMs = 400;
  Served s(l);
  int fd = dial(s.port);
  ASSERT_GE(fd, 0);
  // The blank line that ends a request is missing, so this one never completes.
  send_all(fd, "GET / HTTP/1.1\r\nHost: x\r\n");
  // A header line every 100 ms keeps an idle timeout away; the deadline still holds.
  bool closed = false;
  for (int i = 0; i < 100 && !closed; ++i) {
    send(fd, "X-A: b\r\n", 8, MSG_NOSIGNAL);
    // Serves as the 100 ms pause and notices the close. With a 400 ms deadline that takes a few
    // rounds; a hundred rounds are the upper bound.
    receive(fd, 100, "", &closed);
  }
  EXPECT_TRUE(closed);
  close(fd);
  // A kept-alive connection has the same time for its next request.
  fd = dial(s.port);
  send_all(fd, "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(count_of(receive(fd, 5000, "hello\n"), "200"), 1u);
  // The next request is never sent. receive clears closed on entry, so the true left from the
  // first half cannot pass for a close here.
  std::string got = receive(fd, 10000, "", &closed);
  EXPECT_TRUE(closed);
  close(fd);
}

TEST(WebServer, OneAddressCannotTakeEveryConnection) {
  WebLimits l;
  l.maxPerAddress = 4;
  // Long enough that the idle held connections are not cut by the deadline while the test counts
  // on them.
  l.requestDeadlineMs = 60000;
  Served s(l);
  std::vector<int> held;
  for (int i = 0; i < 4; ++i) {
    int fd = dial(s.port, "127.0.0.2");
    if (fd < 0) GTEST_SKIP() << "no 127.0.0.2 here";
    held.push_back(fd);
  }
  int extra = dial(s.port, "127.0.0.2");
  bool closed = false;
  // connect can succeed before the server turns the client away, so the proof is a close without
  // the page.
  if (extra >= 0) {
    const char request[] = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    send(extra, request, sizeof request - 1, MSG_NOSIGNAL);
    std::string got = receive(extra, 5000, "", &closed);
    EXPECT_TRUE(closed && got.find("hello") == std::string::npos) << got;
    close(extra);
  }
  int other = dial(s.port, "127.0.0.3");
  ASSERT_GE(other, 0);
  send_all(other, "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(count_of(receive(other, 5000, "hello\n"), "200"), 1u);
  close(other);
  for (int fd : held) close(fd);
}

TEST(WebServer, LiveClientsAreBoundedAndDroppedWhenBehind) {
  WebLimits l;
  l.sseClients = 2;
  l.sseQueueBytes = 256 * 1024;
  l.tickMs = 20;
  Served s(l);
  s.feedBytes = 10;
  std::string ask = "GET /live HTTP/1.1\r\nHost: x\r\n\r\n";
  // b is built by hand because its receive buffer has to be shrunk before connect to keep its TCP
  // window small.
  int a = dial(s.port), b = socket(AF_INET, SOCK_STREAM, 0);
  int small = 4096;
  setsockopt(b, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(s.port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  ASSERT_EQ(connect(b, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  send_all(a, ask);
  send_all(b, ask);
  // Feed text on both a and b shows that both places are taken before c asks for a third.
  std::string first = receive(a, 5000, "xxxxxxxxxx");
  EXPECT_NE(first.find("text/event-stream"), std::string::npos) << first;
  EXPECT_NE(first.find("event: hello"), std::string::npos);
  EXPECT_NE(receive(b, 5000, "xxxxxxxxxx").find("xxxxxxxxxx"), std::string::npos);
  int c = dial(s.port);
  send_all(c, ask);
  EXPECT_EQ(receive(c, 5000, "\r\n\r\n").rfind("HTTP/1.1 503", 0), 0u);
  close(c);
  // b stops reading while 50 KB go out every tick: its queue fills and it is dropped;
  // a, read on by a thread of its own, keeps its stream.
  std::atomic<bool> aClosed{false}, stop{false};
  // Rounds of 50 ms let the thread see stop soon after it is set.
  std::thread reader([&] {
    while (!stop && !aClosed) {
      bool closed = false;
      receive(a, 50, "", &closed);
      aClosed = closed;
    }
  });
  s.feedBytes = 50000;
  // 50000 bytes every 20 ms is 2.5 MB a second, while the queue of 262144 bytes holds little more
  // than five ticks.
  usleep(5000 * 1000);  // 12 MB offered to b, far beyond its queue and the sockets' buffers
  s.feedBytes = 10;
  bool closed = false;
  // Bytes already in the socket buffers come out ahead of the close, so b is drained until the
  // close appears.
  uint64_t until = now_ms() + 3000;
  while (!closed && now_ms() < until) receive(b, 100, "", &closed);
  EXPECT_TRUE(closed);
  stop = true;
  // Joined before a is closed, as the thread reads from that descriptor.
  reader.join();
  EXPECT_FALSE(aClosed);
  close(b);
  // Its place is free again.
  s.feedBytes = 10;
  int d = dial(s.port);
  send_all(d, ask);
  EXPECT_NE(receive(d, 5000, "event: hello").find("200 OK"), std::string::npos);
  close(d);
  close(a);
}

TEST(WebAddress, PortAloneIsTheDefaultHost) {
  WebAddress a;
  EXPECT_EQ(web_parse_address("9101", "127.0.0.1", a), 0);
  EXPECT_EQ(a.text, "127.0.0.1:9101");
  EXPECT_EQ(web_parse_address("[::]:80", "127.0.0.1", a), 0);
  EXPECT_EQ(a.addr.ss_family, AF_INET6);
  // A port above 65535, a name instead of a numeric address, a missing colon after the bracket,
  // nothing at all, and an address of three parts.
  for (const char* bad : {"70000", "localhost:9101", "[::1]9101", "", "1.2.3:80"})
    EXPECT_NE(web_parse_address(bad, "127.0.0.1", a), 0) << bad;
}

}  // namespace
