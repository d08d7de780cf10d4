// Display names as Xlib reads them, and a server that takes the connection and never
// answers, or answers at once.
#include "pc/gfx/x_probe.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(XProbe, DisplayNamesLeadWhereXlibGoes) {
  const struct {
    const char* name;
    bool known, local;
    std::string where;  // socket path, or host:port
  } cases[] = {
      {":0", true, true, "/tmp/.X11-unix/X0"},
      {":12.1", true, true, "/tmp/.X11-unix/X12"},
      {"unix:3", true, true, "/tmp/.X11-unix/X3"},
      {"unix/:4", true, true, "/tmp/.X11-unix/X4"},
      {"localhost:10.0", true, false, "localhost:6010"},
      {"127.0.0.1:1", true, false, "127.0.0.1:6001"},
      {"tcp/example.org:2", true, false, "example.org:6002"},
      {"[::1]:5", true, false, "::1:6005"},
      {"", false, false, ""},
      {"/private/tmp/launch-x/org.xquartz:0", false, false, ""},
      {"host", false, false, ""},
      {":", false, false, ""},
      {":x", false, false, ""},
      {":1x", false, false, ""},
      {":99999", false, false, ""},
      {"node::0", false, false, ""},  // DECnet
      {"decnet/node:0", false, false, ""},
  };
  for (const auto& c : cases) {
    gfx::XDisplayAddress a;
    ASSERT_EQ(gfx::x_display_address(c.name, &a), c.known) << c.name;
    if (!c.known) continue;
    EXPECT_EQ(a.local, c.local) << c.name;
    EXPECT_EQ(a.local ? a.socketPath : a.host + ":" + std::to_string(a.port), c.where) << c.name;
  }
}

// A listening socket on loopback at 6000 + n; -1 when none of the numbers is free.
int listen_on_display(int* n) {
  for (*n = 400; *n < 3000; ++*n) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(6000 + *n));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(s, 4) == 0) return s;
    close(s);
  }
  return -1;
}

TEST(XProbe, ASilentServerIsToldFromOneThatAnswers) {
  int n = 0;
  int server = listen_on_display(&n);
  ASSERT_GE(server, 0);
  const std::string display = "127.0.0.1:" + std::to_string(n);
  // Nobody accepts: the kernel completes the connection and nothing answers.
  EXPECT_EQ(gfx::x_display_answers(display.c_str(), 300), gfx::XAnswer::Silent);
  std::thread answering([server] {
    int c = accept(server, nullptr, nullptr);  // the silent probe's connection, still queued
    if (c >= 0) close(c);
    c = accept(server, nullptr, nullptr);
    if (c < 0) return;
    char request[12];
    if (recv(c, request, sizeof request, MSG_WAITALL) == ssize_t(sizeof request)) {
      const char refusal[8] = {0, 0, 11, 0, 0, 0, 0, 0};
      send(c, refusal, sizeof refusal, MSG_NOSIGNAL);
    }
    close(c);
  });
  EXPECT_EQ(gfx::x_display_answers(display.c_str(), 5000), gfx::XAnswer::Answers);
  answering.join();
  close(server);
  // Nobody listens any more: Xlib fails at once by itself.
  EXPECT_EQ(gfx::x_display_answers(display.c_str(), 300), gfx::XAnswer::Unknown);
}

}  // namespace
