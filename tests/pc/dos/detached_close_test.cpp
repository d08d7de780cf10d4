// A descriptor handed to a detached close: closed here at once, its last close made by a
// child that the program's own waiting for children does not see.
#include "pc/dos/detached_close.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

TEST(DetachedClose, TheLastCloseHappensInAChildNobodyWaitsFor) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  // An inotify instance with a watch, whose last close is the one that waits.
  const int events = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(events, 0);
  ASSERT_GE(inotify_add_watch(events, "/", IN_CREATE), 0);

  EXPECT_TRUE(dos::close_detached(p[1]));
  EXPECT_TRUE(dos::close_detached(events));
  EXPECT_EQ(fcntl(p[1], F_GETFD), -1);
  EXPECT_EQ(fcntl(events, F_GETFD), -1);

  // The write end's last copy goes: the reader sees the end of the pipe.
  pollfd r = {p[0], POLLIN, 0};
  ASSERT_EQ(poll(&r, 1, 30000), 1);
  char byte;
  EXPECT_EQ(read(p[0], &byte, 1), 0);
  close(p[0]);

  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child of the usual kind
  EXPECT_EQ(errno, ECHILD);
  for (int reaped = 0; reaped < 2; ++reaped) EXPECT_GT(waitpid(-1, nullptr, __WALL), 0);
}

}  // namespace
