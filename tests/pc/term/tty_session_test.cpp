#include "pc/term/tty_session.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* ENTER_LAST = "\x1b[?1006h";  // the mouse's SGR mode goes on last

// A pseudo terminal: the program's side and the side the terminal emulator reads.
class TtySessionOnPty : public ::testing::Test {
 protected:
  int master = -1, slave = -1;
  void SetUp() override { ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    pc::term::tty_leave();
    pc::term::tty() = pc::term::TtySession{};
    close(master);
    close(slave);
  }
  // What the terminal has received, read until it ends with `last` (the kernel hands a
  // pty's output over later, on a busy machine much later) or, without one, until it stays
  // quiet for 50 ms.
  std::string drain(const char* last = nullptr) {
    std::string out;
    char buf[1024];
    struct pollfd p = {master, POLLIN, 0};
    const auto ends_with_last = [&] {
      const size_t n = std::strlen(last);
      return out.size() >= n && out.compare(out.size() - n, n, last) == 0;
    };
    while (poll(&p, 1, last ? 10000 : 50) > 0) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, size_t(n));
      if (last && ends_with_last()) break;
    }
    return out;
  }
};

TEST_F(TtySessionOnPty, EveryModeSetIsUndoneInReverseOrderAndTermiosComesBack) {
  struct termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(pc::term::tty_prepare(slave, slave, false));
  pc::term::tty_enter();
  const std::string on = drain(ENTER_LAST);
  struct termios raw;
  tcgetattr(slave, &raw);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  pc::term::tty_leave();
  const std::string off = drain("\x1b[?1049l");
  // Each mode that was switched on is switched off, the screen last.
  const char* pairs[][2] = {{"\x1b[?1049h", "\x1b[?1049l"}, {"\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
                            {"\x1b[?1000h", "\x1b[?1000l"}, {"\x1b[?1002h", "\x1b[?1002l"},
                            {"\x1b[?1006h", "\x1b[?1006l"}, {"\x1b[?1036h", "\x1b[?1036r"}};
  for (const auto& p : pairs) {
    EXPECT_NE(on.find(p[0]), std::string::npos) << p[0] + 1;
    EXPECT_NE(off.find(p[1]), std::string::npos) << p[1] + 1;
  }
  EXPECT_LT(off.find("\x1b[?1000l"), off.find("\x1b[?1049l"));
  EXPECT_EQ(off.find("\x1b[?1049l"), off.size() - std::strlen("\x1b[?1049l"));
  for (const char* s : {"\x1b[0m", "\x1b[?25h", "\x1b[0 q"}) EXPECT_NE(off.find(s), std::string::npos) << s + 1;
  struct termios after;
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
  // Leaving twice writes nothing more.
  pc::term::tty_leave();
  EXPECT_EQ(drain(), "");
}

TEST_F(TtySessionOnPty, InsideTmuxMetaSendsEscapeIsLeftAlone) {
  ASSERT_TRUE(pc::term::tty_prepare(slave, slave, true));
  pc::term::tty_enter();
  const std::string on = drain(ENTER_LAST);
  pc::term::tty_leave();
  const std::string off = drain("\x1b[?1049l");
  EXPECT_EQ(on.find("1036"), std::string::npos);
  EXPECT_EQ(off.find("1036"), std::string::npos);
  EXPECT_NE(on.find("\x1b[?1006h"), std::string::npos);
}

TEST(TtySession, NotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(pc::term::tty_prepare(fds[0], fds[1], false));
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
