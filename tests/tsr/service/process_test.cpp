// The built tirvatsr as a separate process, with this test as its long-lived client.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "pc/mux/socket_addr.h"
#include "tests/pc/mux/server_fixture.h"

// POSIX leaves this declaration to the program; it is passed on so that the child gets the test's
// environment.
extern char** environ;

namespace {

const std::string PROGRAM = std::string(TIRVA_BIN_DIR) + "/tirvatsr";

class RecorderProcess : public ::testing::Test {
 protected:
  // The client side is pointed at the same folder that start() gives the child with "--dir";
  // otherwise the two would not meet.
  void SetUp() override {
    if (access(PROGRAM.c_str(), X_OK) != 0) GTEST_SKIP() << "tirvatsr not built";
    mux::link_reset();
    mux::set_socket_dir(dir.path().c_str());
  }
  // This also runs after a failed assertion, so no recorder outlives its test.
  void TearDown() override {
    stop(SIGTERM);
    mux::link_reset();
  }
  void start() {
    std::vector<std::string> args = {PROGRAM, "--dir", dir.path(), "--flush-ms", "100"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn has
    // returned.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&pid, PROGRAM.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
  }
  int stop(int sig) {
    // Without this check a pid of -1 would reach kill(), which then signals every process the user
    // may signal. Resetting pid after waitpid() makes a second stop() harmless.
    if (pid <= 0) return -1;
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
  // Calls until the recorder answers or about five seconds have gone by.
  static bool answers() {
    // 250 tries 20 ms apart make the five seconds; a fresh Regs each time keeps an old answer from
    // counting.
    for (int i = 0; i < 250; ++i) {
      mux::Regs r;
      mux::int2f_d8(r);
      if (r.al == 0xFF) return true;
      usleep(20000);
    }
    return false;
  }
  TempDir dir;
  pid_t pid = -1;
};

TEST_F(RecorderProcess, ClientFollowsTheRecorderThroughRestartsAndAKill) {
  start();
  ASSERT_TRUE(answers());
  int status = stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(access(mux::socket_path(dir.path()).c_str(), F_OK), 0);  // removed on the way out
  mux::Regs r;
  mux::int2f_d8(r);
  EXPECT_EQ(r.al, 0x00);
  start();
  EXPECT_TRUE(answers());
  stop(SIGKILL);  // leaves its socket behind
  EXPECT_EQ(access(mux::socket_path(dir.path()).c_str(), F_OK), 0);
  // The socket file left by the killed process must not keep the new one from listening.
  start();
  EXPECT_TRUE(answers());
}

TEST_F(RecorderProcess, MalformedRequestsAndAFloodOfConnectionsLeaveItAnswering) {
  start();
  ASSERT_TRUE(answers());
  // The fixed seed gives the same junk on every run, so a failure can be repeated.
  std::mt19937 rng(11);
  mux::SocketAddr a;
  ASSERT_EQ(mux::socket_addr_make(dir.path(), a), 0);
  std::vector<int> idle;
  for (int i = 0; i < 10000; ++i) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len), 0) << i;
    // About one request in five has up to 8999 bytes, the others 0 to 15.
    std::vector<uint8_t> junk(rng() % 5 == 0 ? rng() % 9000 : rng() % 16);
    for (uint8_t& b : junk) b = uint8_t(rng());
    // The recorder may already have closed the connection; without MSG_NOSIGNAL the resulting
    // SIGPIPE would end the test.
    if (!junk.empty()) send(fd, junk.data(), junk.size(), MSG_NOSIGNAL);
    // Every fiftieth of 10000 connections makes 200 that stay open until the recorder has answered
    // below.
    if (i % 50 == 0 && idle.size() < 200)
      idle.push_back(fd);  // some stay open and silent
    else
      close(fd);
  }
  mux::socket_addr_release(a);
  mux::Regs r;
  r.al = 0x12;
  mux::int2f_d8(r);
  EXPECT_EQ(r.al, 0xFF);
  EXPECT_EQ(r.bx, 20000);
  for (int fd : idle) close(fd);
  int status = stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
