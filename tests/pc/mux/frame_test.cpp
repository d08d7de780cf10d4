#include <gtest/gtest.h>

#include <string>

#include "pc/mux/frame.h"
#include "pc/mux/socket_addr.h"

namespace {

TEST(MuxFrame, RoundTripKeepsEveryRegisterAndTheSequence) {
  mux::Frame f{mux::FRAME_REPLY, 0x7E, {0xFF, 0xBEEF, 0x1234}};
  uint8_t b[mux::FRAME_SIZE];
  mux::frame_encode(f, b);
  const uint8_t expect[mux::FRAME_SIZE] = {0xD8, 'R', 0x7E, 0xFF, 0xEF, 0xBE, 0x34, 0x12};
  for (int i = 0; i < mux::FRAME_SIZE; ++i) EXPECT_EQ(b[i], expect[i]) << i;
  mux::Frame g;
  ASSERT_EQ(mux::frame_decode(b, mux::FRAME_REPLY, g), 0);
  EXPECT_EQ(g.seq, 0x7E);
  EXPECT_EQ(g.regs.al, 0xFF);
  EXPECT_EQ(g.regs.bx, 0xBEEF);
  EXPECT_EQ(g.regs.cx, 0x1234);
}

TEST(MuxFrame, RejectsWrongMagicAndWrongKind) {
  uint8_t b[mux::FRAME_SIZE];
  mux::frame_encode({mux::FRAME_REQUEST, 1, {0x1C, 0, 0}}, b);
  mux::Frame g;
  EXPECT_EQ(mux::frame_decode(b, mux::FRAME_REPLY, g), -1);  // a request is no reply
  EXPECT_EQ(mux::frame_decode(b, mux::FRAME_REQUEST, g), 0);
  b[0] = 0xD9;
  EXPECT_EQ(mux::frame_decode(b, mux::FRAME_REQUEST, g), -1);
}

TEST(MuxPeer, OwnUserOrAMemberOfTheOthersPrimaryGroup) {
  // We run as 1000 with primary group 1000 and are also in 27; the service group is 900.
  const mux::Credentials own{1000, 1000, {27}};
  struct Case {
    mux::Credentials peer;
    bool allowed;
  };
  const Case cases[] = {
      {{1000, 1000, {}}, true},    // ourselves
      {{1000, 50, {}}, true},      // our user in another group
      {{2000, 1000, {}}, true},    // someone of our primary group
      {{2000, 50, {1000}}, true},  // a supplementary member of our primary group
      {{2000, 27, {}}, true},      // a service whose primary group we are a member of
      {{2000, 50, {27}}, false},   // sharing only a supplementary group is not enough
      {{2000, 50, {}}, false},    {{0, 0, {}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(mux::peer_allowed(c.peer, own), c.allowed) << c.peer.uid << "/" << c.peer.gid;
}

TEST(MuxAddress, ShortPathDirectLongPathThroughFolderHandle) {
  mux::SocketAddr a;
  ASSERT_EQ(mux::socket_addr_make("/tmp", a), 0);
  EXPECT_STREQ(a.addr.sun_path, "/tmp/.tirvatsr.sock");
  EXPECT_EQ(a.dirFd, -1);
  mux::socket_addr_release(a);

  std::string deep = "/tmp/" + std::string(120, 'x');
  EXPECT_EQ(mux::socket_addr_make(deep, a), -1);  // the folder must exist for its handle
  ASSERT_EQ(mux::socket_addr_make("/", a), 0);
  EXPECT_STREQ(a.addr.sun_path, "/.tirvatsr.sock");
  mux::socket_addr_release(a);
}

}  // namespace
