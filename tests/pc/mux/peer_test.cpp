// Both ends of the link turn away a process of another user and group, and let in a member
// of the group. Needs root, which can run the other end as nobody.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/mux.h"
#include "pc/mux/frame.h"
#include "pc/mux/socket_addr.h"
#include "tests/pc/mux/server_fixture.h"

namespace {

// The usual id of nobody on Linux, used below for the group as well.
constexpr uid_t NOBODY = 65534;

void answer_install_check(void*, mux::Regs& r) {
  if (r.al == 0x00) r.al = 0xFF;
}

// Nobody, with the given supplementary groups.
bool become_nobody(const gid_t* groups = nullptr, size_t count = 0) {
  // The order matters: setuid gives up root, and setgroups and setgid need root. The first failure
  // ends the chain, so a half-changed process is reported as false.
  return setgroups(count, groups) == 0 && setgid(NOBODY) == 0 && setuid(NOBODY) == 0;
}

// A caller of that kind on the recorder's socket: 0 unanswered, 1 answered, 3/4 no set-up.
int call_as_nobody(const std::string& dir, const gid_t* groups, size_t count) {
  if (!become_nobody(groups, count)) return 3;
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  mux::SocketAddr a;
  // Nothing is closed or released on the way out, because the caller passes the result straight to
  // _exit.
  if (mux::socket_addr_make(dir, a) != 0 || connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) != 0)
    return 4;
  uint8_t out[mux::FRAME_SIZE], in[mux::FRAME_SIZE];
  mux::frame_encode({mux::FRAME_REQUEST, 1, {0x00, 0, 0}}, out);
  send(fd, out, sizeof out, MSG_NOSIGNAL);
  // Without a time limit a server that neither answers nor closes would hang the child, and the
  // parent's waitpid with it.
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  // A closed connection gives 0 and a timeout -1; both count as unanswered.
  return recv(fd, in, sizeof in, MSG_WAITALL) > 0 ? 1 : 0;
}

class ForeignPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp only; TearDown still runs and finds child at -1.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
    // mkdtemp makes the folder for its owner alone, so nobody could not even reach the socket in
    // it.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    mux::link_reset();
    mux::set_socket_dir(dir.path().c_str());
  }
  void TearDown() override {
    // The test matters: kill with -1 would signal every process that root may signal.
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    server.stop();
    mux::link_reset();
  }
  TempDir dir;
  ServerThread server;
  pid_t child = -1;
};

TEST_F(ForeignPeer, RecorderGivesNoAnswerToAnotherUser) {
  ASSERT_EQ(server.start(dir.path(), answer_install_check, nullptr), mux::SERVER_OK);
  // Even with the socket opened to everybody the recorder itself refuses the caller.
  ASSERT_EQ(chmod(mux::socket_path(dir.path()).c_str(), 0666), 0);
  child = fork();
  ASSERT_GE(child, 0);
  // The child leaves by _exit, so it runs neither the rest of the test nor TearDown and the
  // destructors, which would remove the parent's folder.
  if (child == 0) _exit(call_as_nobody(dir.path(), nullptr, 0));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Already reaped: the pid may be given to another process, which TearDown must not kill.
  child = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered; 3, 4: the test could not set up the caller";
  server.stop();
  // Read after stop() has joined the server's thread. The count shows that the caller was turned
  // away, not merely left waiting.
  EXPECT_GE(server.server().stats.refused, 1u);
}

TEST_F(ForeignPeer, RecorderAnswersAnotherUserWhoIsAMemberOfItsGroup) {
  ASSERT_EQ(server.start(dir.path(), answer_install_check, nullptr), mux::SERVER_OK);
  ASSERT_EQ(chmod(mux::socket_path(dir.path()).c_str(), 0666), 0);
  // Taken before the fork, since the child changes its own groups.
  const gid_t recorderGroup = getegid();
  child = fork();
  ASSERT_GE(child, 0);
  // User and primary group are still nobody's; the one supplementary group is all that differs
  // from the refused caller above.
  if (child == 0) _exit(call_as_nobody(dir.path(), &recorderGroup, 1));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  child = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "0: not answered; 3, 4: the test could not set up the caller";
}

TEST_F(ForeignPeer, CallerTakesNoAnswerFromARecorderOfAnotherUser) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    mux::Server s;
    if (!become_nobody() || mux::server_open(s, dir.path()) != mux::SERVER_OK) _exit(3);
    chmod(mux::socket_path(dir.path()).c_str(), 0666);
    char b = 1;
    if (write(ready[1], &b, 1) != 1) _exit(4);
    for (;;) mux::server_wait(s, 100, answer_install_check, nullptr);
  }
  close(ready[1]);
  char b = 0;
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  close(ready[0]);
  mux::Regs r;
  r.al = 0x00, r.bx = 0x1234;
  mux::int2f_d8(r);
  EXPECT_EQ(r.al, 0x00);
  EXPECT_EQ(r.bx, 0x1234);
  // The caller learns that a recorder runs and whose it is, not that none is there.
  mux::Refusal who;
  ASSERT_TRUE(mux::link_refused(&who));
  EXPECT_EQ(who.recorderUser, "nobody");
  EXPECT_EQ(who.caller, "root");
}

// A call through the link as nobody, outside the recorder's group: 1 when it went
// unanswered and the link names the recorder's group and the caller; 0 otherwise.
int refused_call_as_nobody(const std::string& dir, const std::string& group) {
  if (!become_nobody()) return 3;
  mux::link_reset();
  mux::set_socket_dir(dir.c_str());
  mux::Regs r;
  mux::int2f_d8(r);
  mux::Refusal who;
  return r.al == 0x00 && mux::link_refused(&who) && who.recorderGroup == group && who.caller == "nobody" ? 1 : 0;
}

TEST_F(ForeignPeer, AUserOutsideTheRecordersGroupIsToldItIsRefused) {
  ASSERT_EQ(server.start(dir.path(), answer_install_check, nullptr), mux::SERVER_OK);
  const group* g = getgrgid(getegid());
  ASSERT_NE(g, nullptr);
  child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(refused_call_as_nobody(dir.path(), g->gr_name));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  child = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "0: not told; 3: the test could not set up the caller";
  // Without a recorder there is nothing to be refused by.
  server.stop();
  mux::link_reset();
  mux::set_socket_dir(dir.path().c_str());
  mux::Regs r;
  mux::int2f_d8(r);
  EXPECT_FALSE(mux::link_refused(nullptr));
}

}  // namespace
