#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "pc/clock.h"
#include "pc/mux.h"
#include "pc/mux/frame.h"
#include "pc/mux/socket_addr.h"
#include "tests/pc/mux/server_fixture.h"

namespace {

// A stand-in recorder: answers 00h, doubles BX for 01h, leaves everything else alone.
void doubling_handler(void* ctx, mux::Regs& r) {
  if (ctx) ++*static_cast<int*>(ctx);
  if (r.al == 0x00)
    r.al = 0xFF;
  else if (r.al == 0x01)
    r.al = 0xFF, r.bx = uint16_t(r.bx * 2), r.cx = 7;
}

class MuxLink : public ::testing::Test {
 protected:
  void SetUp() override {
    mux::link_reset();
    mux::set_socket_dir(dir.path().c_str());
  }
  void TearDown() override {
    // Harmless in a test that never started the server or has already stopped it: stop() returns
    // at once when there is no thread to join.
    server.stop();
    mux::link_reset();
  }
  // Sends one set of registers through the link and returns what is left in them. It needs no
  // object, since int2f_d8 finds the server through the folder given in SetUp.
  static mux::Regs call(uint8_t al, uint16_t bx = 0, uint16_t cx = 0) {
    mux::Regs r;
    r.al = al, r.bx = bx, r.cx = cx;
    mux::int2f_d8(r);
    return r;
  }
  // A raw connection to the socket, as any other program could make it.
  int raw_connect() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    mux::SocketAddr a;
    mux::socket_addr_make(dir.path(), a);
    int r = connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len);
    // A long path is reached through an open folder handle held in the address, so the address is
    // released only after connect has used it.
    mux::socket_addr_release(a);
    if (r != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  // Declared before server and so destroyed after it: the folder still exists while the server's
  // destructor runs.
  TempDir dir;
  ServerThread server;
};

TEST_F(MuxLink, AbsentRecorderLeavesEveryRegisterAsItWas) {
  for (uint8_t al : {0x00, 0x01, 0x1C, 0x7F}) {
    mux::Regs r = call(al, 0x1234, 0x5678);
    EXPECT_EQ(r.al, al);
    EXPECT_EQ(r.bx, 0x1234);
    EXPECT_EQ(r.cx, 0x5678);
  }
}

TEST_F(MuxLink, PresentRecorderAnswersAndUnknownFunctionsComeBackUnchanged) {
  ASSERT_EQ(server.start(dir.path(), doubling_handler, nullptr), mux::SERVER_OK);
  // Function 01h doubles BX, 21 to 42, and puts 7 in CX, so the reply can't be mistaken for the
  // request.
  mux::Regs r = call(0x01, 21, 0);
  EXPECT_EQ(r.al, 0xFF);
  EXPECT_EQ(r.bx, 42);
  EXPECT_EQ(r.cx, 7);
  r = call(0x42, 0xAAAA, 0xBBBB);
  EXPECT_EQ(r.al, 0x42);
  EXPECT_EQ(r.bx, 0xAAAA);
  EXPECT_EQ(r.cx, 0xBBBB);
}

TEST_F(MuxLink, SocketIsForUserAndGroupOnly) {
  ASSERT_EQ(server.start(dir.path(), doubling_handler, nullptr), mux::SERVER_OK);
  struct stat st {};
  ASSERT_EQ(stat(mux::socket_path(dir.path()).c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0660u);
}

TEST_F(MuxLink, RecorderRestartIsPickedUpByTheNextCall) {
  ASSERT_EQ(server.start(dir.path(), doubling_handler, nullptr), mux::SERVER_OK);
  ASSERT_EQ(call(0x00).al, 0xFF);
  server.stop();
  EXPECT_EQ(call(0x00).al, 0x00);  // gone: unanswered
  ASSERT_EQ(server.start(dir.path(), doubling_handler, nullptr), mux::SERVER_OK);
  // The link retries on its own; within a few retry periods the new recorder answers.
  int answeredAfter = -1;
  for (int i = 0; i < 100 && answeredAfter < 0; ++i) {
    if (call(0x00).al == 0xFF)
      answeredAfter = i;
    else
      usleep(20000);
  }
  EXPECT_GE(answeredAfter, 0);
}

TEST_F(MuxLink, ConnectionLostWhileRecorderRestartedIsReplacedWithinTheSameCall) {
  ASSERT_EQ(server.start(dir.path(), doubling_handler, nullptr), mux::SERVER_OK);
  ASSERT_EQ(call(0x00).al, 0xFF);
  server.stop();
  ASSERT_EQ(server.start(dir.path(), doubling_handler, nullptr), mux::SERVER_OK);
  // No call was made between stop and start, so the link still holds its connection to the first
  // server. This call has to find it dead, connect again and still bring the answer.
  EXPECT_EQ(call(0x00).al, 0xFF);
}

TEST_F(MuxLink, SecondServerOnTheSameFolderIsBusyAndStaleSocketIsReplaced) {
  ASSERT_EQ(server.start(dir.path(), doubling_handler, nullptr), mux::SERVER_OK);
  mux::Server other;
  EXPECT_EQ(mux::server_open(other, dir.path()), mux::SERVER_BUSY);
  // The server is a thread of this process, hence our own pid.
  EXPECT_EQ(mux::server_pid(dir.path()), int(getpid()));
  server.stop();

  // A socket file nobody listens on, as a killed recorder leaves it.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  mux::SocketAddr a;
  mux::socket_addr_make(dir.path(), a);
  // bind creates the file and close leaves it behind. A plain bind on the same path would now
  // fail, so the start below succeeds only if the server clears the leftover away.
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len), 0);
  close(fd);
  mux::socket_addr_release(a);
  EXPECT_EQ(mux::server_pid(dir.path()), 0);
  ASSERT_EQ(server.start(dir.path(), doubling_handler, nullptr), mux::SERVER_OK);
  EXPECT_EQ(call(0x00).al, 0xFF);
}

TEST_F(MuxLink, AServerWhoseSocketFileWasReplacedIsFoundByItsLockAndLeavesTheFileAlone) {
  EXPECT_EQ(mux::server_lock_holder(dir.path()), 0);
  ASSERT_EQ(server.start(dir.path(), doubling_handler, nullptr), mux::SERVER_OK);
  EXPECT_EQ(mux::server_lock_holder(dir.path()), int(getpid()));
  std::string path = mux::socket_path(dir.path());
  ASSERT_EQ(unlink(path.c_str()), 0);
  { std::ofstream(path) << "someone else's"; }
  EXPECT_EQ(mux::server_pid(dir.path()), 0);
  EXPECT_EQ(mux::server_lock_holder(dir.path()), int(getpid()));
  server.stop();
  EXPECT_EQ(mux::server_lock_holder(dir.path()), 0);
  struct stat st {};
  EXPECT_TRUE(stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) << "the replacement was removed";
}

TEST_F(MuxLink, DeepInstallationFolderWorks) {
  std::string deep = dir.path();
  // Each level adds 31 characters, 124 in all, more than the 108 bytes of sun_path on Linux.
  for (int i = 0; i < 4; ++i) {
    deep += "/" + std::string(30, char('a' + i));
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  // A path of exactly that size is already too long, as the closing null needs a byte too.
  ASSERT_GE(mux::socket_path(deep).size(), sizeof(sockaddr_un::sun_path));
  mux::set_socket_dir(deep.c_str());
  ASSERT_EQ(server.start(deep, doubling_handler, nullptr), mux::SERVER_OK);
  EXPECT_EQ(call(0x00).al, 0xFF);
}

TEST_F(MuxLink, SilentRecorderTimesOutAndIsNotRetriedAtOnce) {
  // Listens but never answers: a hung recorder.
  int lfd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  mux::SocketAddr a;
  mux::socket_addr_make(dir.path(), a);
  ASSERT_EQ(bind(lfd, reinterpret_cast<const sockaddr*>(&a.addr), a.len), 0);
  mux::socket_addr_release(a);
  // The kernel completes a connection as soon as there is room in the queue, without an accept.
  // The caller therefore connects and then waits in vain for its reply.
  ASSERT_EQ(listen(lfd, 16), 0);
  mux::Regs r = call(0x00, 1, 2);
  EXPECT_EQ(r.al, 0x00);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 2);
  for (int i = 0; i < 20; ++i) call(0x00);
  // One connection for the first call; the calls right after it did not try again.
  int accepted = 0;
  // The listening socket is non-blocking, so accept gives -1 once the queue is empty and the loop
  // ends.
  while (int c = accept(lfd, nullptr, nullptr)) {
    if (c < 0) break;
    ++accepted;
    close(c);
  }
  EXPECT_EQ(accepted, 1);
  close(lfd);
}

TEST_F(MuxLink, MalformedShortAndOversizedRequestsLeaveTheRecorderAnswering) {
  int served = 0;
  ASSERT_EQ(server.start(dir.path(), doubling_handler, &served), mux::SERVER_OK);
  // A fixed seed repeats the same lengths and bytes in each run, so a failure at some i can be
  // reproduced.
  std::mt19937 rng(5);
  for (int i = 0; i < 10000; ++i) {
    int fd = raw_connect();
    ASSERT_GE(fd, 0) << i;
    // About a third of the requests are up to 4095 bytes long, the others 0 to 11, around the 8
    // bytes of a frame.
    std::vector<uint8_t> junk(size_t(rng() % 3 == 0 ? rng() % 4096 : rng() % 12));
    for (uint8_t& b : junk) b = uint8_t(rng());
    if (i % 4 == 0 && junk.size() >= 2) junk[0] = mux::FRAME_MAGIC, junk[1] = mux::FRAME_REQUEST;  // a real start
    // The server may have closed its end already; without MSG_NOSIGNAL the SIGPIPE would end the
    // test program.
    if (!junk.empty()) send(fd, junk.data(), junk.size(), MSG_NOSIGNAL);
    close(fd);  // vanishes mid-call
  }
  mux::Regs r = call(0x01, 100);
  EXPECT_EQ(r.al, 0xFF);
  EXPECT_EQ(r.bx, 200);
  server.stop();
  EXPECT_GT(server.server().stats.malformed, 1000u);  // they were read, not just left waiting
}

TEST_F(MuxLink, FloodOfIdleConnectionsMakesRoomForACaller) {
  ASSERT_EQ(server.start(dir.path(), doubling_handler, nullptr), mux::SERVER_OK);
  std::vector<int> idle;
  for (int i = 0; i < 4 * mux::MAX_CLIENTS; ++i) {
    int fd = raw_connect();
    if (fd >= 0) idle.push_back(fd);
  }
  EXPECT_EQ(call(0x00).al, 0xFF);
  // Pipelined requests on one connection are all answered, in order.
  int fd = raw_connect();
  ASSERT_GE(fd, 0);
  uint8_t out[3 * mux::FRAME_SIZE];
  for (int i = 0; i < 3; ++i)
    mux::frame_encode({mux::FRAME_REQUEST, uint8_t(i), {0x01, uint16_t(i + 1), 0}}, out + i * 8);
  ASSERT_EQ(send(fd, out, sizeof out, MSG_NOSIGNAL), ssize_t(sizeof out));
  uint8_t in[3 * mux::FRAME_SIZE];
  size_t got = 0;
  while (got < sizeof in) {
    ssize_t n = recv(fd, in + got, sizeof in - got, 0);
    ASSERT_GT(n, 0);
    got += size_t(n);
  }
  for (int i = 0; i < 3; ++i) {
    mux::Frame f;
    ASSERT_EQ(mux::frame_decode(in + i * 8, mux::FRAME_REPLY, f), 0);
    EXPECT_EQ(f.seq, i);
    EXPECT_EQ(f.regs.bx, 2 * (i + 1));
  }
  close(fd);
  for (int c : idle) close(c);
}

// A recorder of one word: 12h reads it, 13h sets it from BX.
struct Word {
  std::atomic<uint16_t> value{7};
  std::atomic<int> calls{0};
};
void word_handler(void* ctx, mux::Regs& r) {
  Word& w = *static_cast<Word*>(ctx);
  ++w.calls;
  if (r.al == 0x12)
    r.al = 0xFF, r.bx = w.value;
  else if (r.al == 0x13)
    r.al = 0xFF, w.value = r.bx;
}

TEST_F(MuxLink, PublishedQueriesAreAnsweredFromThePageAsACallWould) {
  Word word;
  ASSERT_EQ(server.start(dir.path(), word_handler, &word, {0x12}), mux::SERVER_OK);
  mux::Regs r = call(0x12);
  EXPECT_EQ(r.al, 0xFF);
  EXPECT_EQ(r.bx, 7);
  // From the page, not asked (a loaded machine may hold the recorder back past a reply's
  // time now and then: such a call is asked).
  const uint64_t first = server.stats().served;  // the first call, which brought the page
  for (int i = 0; i < 100; ++i) EXPECT_EQ(call(0x12).bx, 7);
  EXPECT_LT(server.stats().served - first, 10u);
  // A call with effects goes to the recorder; what is read next shows it at once.
  uint64_t served = server.stats().served;
  EXPECT_EQ(call(0x13, 9).al, 0xFF);
  EXPECT_EQ(call(0x12).bx, 9);
  EXPECT_GT(server.stats().served, served);
  // A query with something in BX or CX is asked: the page holds the answer to zeros.
  served = server.stats().served;
  EXPECT_EQ(call(0x12, 0, 3).cx, 3);
  EXPECT_GT(server.stats().served, served);
  // A change of the recorder's own shows by its next turn.
  word.value = 11;
  for (int i = 0; i < 2000 && call(0x12).bx != 11; ++i) usleep(1000);
  EXPECT_EQ(call(0x12).bx, 11);
  // The page says when the recorder's current wait (10 ms here) ends.
  uint64_t turn = 0;
  const uint64_t before = pc::clock_host_ms();
  for (int i = 0; i < 2000 && !mux::answers_due(&turn); ++i) usleep(1000);
  ASSERT_TRUE(mux::answers_due(&turn));
  EXPECT_LE(turn, pc::clock_host_ms() + 10);
  EXPECT_GE(turn + mux::REPLY_TIMEOUT_MS, before);

  // A stalled recorder's page goes stale: the call finds no answer, as without a page.
  server.stall(true);
  usleep((mux::REPLY_TIMEOUT_MS + 50) * 1000);
  r = call(0x12);
  EXPECT_EQ(r.al, 0x12);
  EXPECT_EQ(r.bx, 0);
  EXPECT_FALSE(mux::answers_due(&turn));
  server.stall(false);
  usleep((mux::RECONNECT_MS + 50) * 1000);
  EXPECT_EQ(call(0x12).bx, 11);
}

TEST_F(MuxLink, LocalHandlerAnswersWithoutAnySocket) {
  int calls = 0;
  mux::set_local_handler(doubling_handler, &calls);
  EXPECT_EQ(call(0x01, 4).bx, 8);
  EXPECT_EQ(calls, 1);
  // Takes the handler out again, as it would otherwise outlive calls, whose address it holds. With
  // no server running either, BX then stays 4.
  mux::set_local_handler(nullptr, nullptr);
  EXPECT_EQ(call(0x01, 4).bx, 4);
}

}  // namespace
