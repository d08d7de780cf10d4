// Every multiplex function through the real link, with the recorder present and absent.
#include <gtest/gtest.h>

#include <vector>

#include "common/freq_record.h"
#include "tests/pc/mux/server_fixture.h"
#include "tsr/service/functions.h"
#include "tsr/record/recorder.h"

namespace {

struct Call {
  uint8_t al;
  uint16_t bx;
  // Registers after the call with the recorder present.
  uint8_t outAl;
  uint16_t outBx, outCx;
};

constexpr uint16_t IN_CX = 0x5A5A;  // what the caller had in CX
//                                 dev  upper  lower  out  in  cal  noise
constexpr ResidentParams PARAMS{4, 20000, 20325, 50, 250, -12, 2};

// The recorder has measured 20012 us (20000 with the calibration) and recorded it.
const std::vector<Call> TABLE = {
    {0x00, 0x0000, 0xFF, 0x0000, IN_CX},  // installation check
    {0x01, 0x0000, 0xFF, 20000, 0},       // live reading with calibration, input present
    {0x02, 0x0000, 0xFF, 20000, 0},       // last buffered reading
    {0x03, 0x0000, 0xFF, 0x0000, IN_CX},  // flush
    {0x10, 0x0000, 0xFF, 4, IN_CX},      {0x12, 0x0000, 0xFF, 20000, IN_CX},
    {0x1D, 0x0000, 0xFF, 20325, IN_CX},  {0x14, 0x0000, 0xFF, 50, IN_CX},
    {0x16, 0x0000, 0xFF, 250, IN_CX},    {0x18, 0x0000, 0xFF, 0xFFF4, IN_CX},
    {0x1F, 0x0000, 0xFF, 2, IN_CX},      {0x1C, 0x0000, 0xFF, 0x0000, IN_CX},  // status: recording on
    {0x1A, 0x0000, 0xFF, 0x0000, IN_CX}, {0x1C, 0x0000, 0xFF, 0x0001, IN_CX},  // off
    {0x1B, 0x0000, 0xFF, 0x0000, IN_CX}, {0x1C, 0x0000, 0xFF, 0x0000, IN_CX},  // on again
    {0x11, 7, 0xFF, 7, IN_CX},           {0x10, 0x0000, 0xFF, 7, IN_CX},
    {0x13, 19000, 0xFF, 19000, IN_CX},   {0x12, 0x0000, 0xFF, 19000, IN_CX},
    {0x1E, 21000, 0xFF, 21000, IN_CX},   {0x1D, 0x0000, 0xFF, 21000, IN_CX},
    {0x15, 1, 0xFF, 1, IN_CX},           {0x14, 0x0000, 0xFF, 1, IN_CX},
    {0x17, 49950, 0xFF, 49950, IN_CX},   {0x16, 0x0000, 0xFF, 49950, IN_CX},
    {0x19, 4, 0xFF, 4, IN_CX},           {0x18, 0x0000, 0xFF, 4, IN_CX},
    {0x20, 9, 0xFF, 9, IN_CX},           {0x1F, 0x0000, 0xFF, 9, IN_CX},
    {0x04, 0x1234, 0x04, 0x1234, IN_CX},  // not a function of the recorder
    {0x21, 0x1234, 0x21, 0x1234, IN_CX}, {0xFF, 0x1234, 0xFF, 0x1234, IN_CX},
};

class Protocol : public ::testing::Test {
 protected:
  void SetUp() override {
    mux::link_reset();
    mux::set_socket_dir(dir.path().c_str());
    tsr::recorder_init(rec, dir.path() + "/D", PARAMS);
    tsr::recorder_cycle(rec, {true, 20012}, {tsr::date_key(2024, 5, 1), 1000});
  }
  void TearDown() override {
    server.stop();
    mux::link_reset();
  }
  static mux::Regs call(uint8_t al, uint16_t bx) {
    mux::Regs r;
    r.al = al, r.bx = bx, r.cx = IN_CX;
    mux::int2f_d8(r);
    return r;
  }
  TempDir dir;
  tsr::Recorder rec;
  ServerThread server;
};

TEST_F(Protocol, PresentRecorderAnswersEveryFunction) {
  ASSERT_EQ(server.start(dir.path(), tsr::recorder_answer_cb, &rec), mux::SERVER_OK);
  for (const Call& c : TABLE) {
    mux::Regs r = call(c.al, c.bx);
    EXPECT_EQ(r.al, c.outAl) << std::hex << int(c.al);
    EXPECT_EQ(r.bx, c.outBx) << std::hex << int(c.al);
    EXPECT_EQ(r.cx, c.outCx) << std::hex << int(c.al);
  }
  server.stop();
  const ResidentParams& p = rec.params;
  EXPECT_EQ(p.deviationUs, 7);
  EXPECT_EQ(p.upperThrPeriod, 19000);
  EXPECT_EQ(p.lowerThrPeriod, 21000);
  EXPECT_EQ(p.rateOutCycles, 1);
  EXPECT_EQ(p.rateInCycles, 49950);
  EXPECT_EQ(p.calibrationUs, 4);
  EXPECT_EQ(p.noiseCutUs, 9);
}

TEST_F(Protocol, AbsentRecorderLeavesEveryCallUnanswered) {
  for (const Call& c : TABLE) {
    mux::Regs r = call(c.al, c.bx);
    EXPECT_EQ(r.al, c.al);
    EXPECT_EQ(r.bx, c.bx);
    EXPECT_EQ(r.cx, IN_CX);
  }
}

TEST_F(Protocol, NoInputAndNothingRecordedYet) {
  tsr::recorder_init(rec, dir.path() + "/D", PARAMS);
  ASSERT_EQ(server.start(dir.path(), tsr::recorder_answer_cb, &rec), mux::SERVER_OK);
  EXPECT_EQ(call(0x01, 0).cx, 0xFFFF);  // before the first measured cycle
  mux::Regs r = call(0x02, 0);
  EXPECT_EQ(r.bx, PERIOD_NO_VOLTAGE);  // nothing in the buffer yet: no value ...
  EXPECT_EQ(r.cx, 0);                  // ... and no loss either
  server.stop();
  tsr::recorder_cycle(rec, {false, 0}, {tsr::date_key(2024, 5, 1), 1000});
  ASSERT_EQ(server.start(dir.path(), tsr::recorder_answer_cb, &rec), mux::SERVER_OK);
  for (uint8_t fn : {0x01, 0x02}) {
    r = call(fn, 0);
    EXPECT_EQ(r.bx, PERIOD_NO_VOLTAGE) << int(fn);
    EXPECT_EQ(r.cx, 1) << int(fn);
  }
  EXPECT_EQ(call(0x1C, 0).bx, RES_STATUS_NO_INPUT);
}

}  // namespace
