/*
 * Drives a whole recorder with measured cycles and numbered calls, then looks at its day files,
 * its buffer and its status bits. Cycles that the recording rules accept go into a buffer, which
 * reaches the disk on a flush, on a change of day or when recording is switched off. A failed
 * flush keeps the buffer for a later attempt. Time is passed in as a stamp with each cycle, so the
 * tests need no real clock.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/pc/mux/server_fixture.h"
#include "tsr/service/functions.h"
#include "tsr/record/recorder.h"

// Found by the comparisons of std::vector<FreqRecord>.
static bool operator==(const FreqRecord& a, const FreqRecord& b) {
  // Compares by field, so no padding bytes can affect the result.
  return a.ticks == b.ticks && a.periodUs == b.periodUs;
}

namespace {

using tsr::Sample;
using tsr::Stamp;

// A missing file gives an empty list, which the tests use to show that nothing was written yet. A
// trailing piece shorter than six bytes is left out.
std::vector<FreqRecord> read_day(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  std::vector<FreqRecord> out;
  for (size_t i = 0; i + 6 <= b.size(); i += 6) out.push_back(freq_record_from_bytes(&b[i]));
  return out;
}

// Each test gets its own folder and recorder. Both rates are 1 and deviation and noise cut are 0,
// so a cycle is recorded unless the test changes the parameters. The D folder does not exist after
// setup; the first successful write creates it.
class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    //                 dev  upper  lower  out in cal noise
    tsr::recorder_init(rec, dir.path() + "/D", {0, 20000, 20325, 1, 1, 0, 0});
  }
  std::string file(tsr::DateKey d) { return tsr::day_file_path(rec.dDir, d); }
  // Sends a function number in AL through the recorder's answer routine and returns the registers
  // as it left them, so a test can read AL or BX from the result.
  mux::Regs call(uint8_t al, uint16_t bx = 0) {
    mux::Regs r;
    r.al = al, r.bx = bx;
    tsr::recorder_answer(rec, r);
    return r;
  }
  TempDir dir;
  tsr::Recorder rec;
};

// Neighbouring days across the end of a month.
constexpr tsr::DateKey DAY1 = tsr::date_key(2024, 3, 31), DAY2 = tsr::date_key(2024, 4, 1);

TEST_F(RecorderTest, StampIsTheBiosTickOfTheTimeOfDay) {
  EXPECT_EQ(tsr::stamp_of({2024, 3, 31, 0, 0}).ticks, 0u);
  // One hour is 1573040 / 24 = 65543.3 ticks, rounded down.
  EXPECT_EQ(tsr::stamp_of({2024, 3, 31, 0, 3600000}).ticks, 65543u);
  EXPECT_EQ(tsr::stamp_of({2024, 3, 31, 0, 86399999}).ticks, TICKS_PER_DAY - 1);
  EXPECT_EQ(tsr::stamp_of({2024, 3, 31, 0, 0}).date, DAY1);
}

TEST_F(RecorderTest, FlushAppendsTheBufferedReadingsInOrder) {
  tsr::recorder_cycle(rec, {true, 20000}, {DAY1, 100});
  tsr::recorder_cycle(rec, {true, 20010}, {DAY1, 101});
  EXPECT_EQ(read_day(file(DAY1)).size(), 0u);
  // Function 03h flushes as recorder_flush does, and FFh in AL reports success.
  ASSERT_EQ(call(0x03).al, 0xFF);
  EXPECT_EQ(read_day(file(DAY1)), (std::vector<FreqRecord>{{100, 20000}, {101, 20010}}));
  EXPECT_TRUE(rec.buffer.empty());
  tsr::recorder_cycle(rec, {true, 20020}, {DAY1, 102});
  tsr::recorder_flush(rec);
  EXPECT_EQ(read_day(file(DAY1)).size(), 3u);
}

TEST_F(RecorderTest, MidnightStartsTheNextDaysFileWithAReadingAtOnce) {
  // With rates this long the second cycle is not due and is missing from the old day's file. The
  // third would not be due either; it is recorded because the date changed.
  rec.params.rateInCycles = rec.params.rateOutCycles = 1000;
  tsr::recorder_cycle(rec, {true, 20000}, {DAY1, TICKS_PER_DAY - 2});
  tsr::recorder_cycle(rec, {true, 20001}, {DAY1, TICKS_PER_DAY - 1});
  tsr::recorder_cycle(rec, {true, 20002}, {DAY2, 0});
  // The old day went out at the change; the new day waits for the next flush.
  EXPECT_EQ(read_day(file(DAY1)), (std::vector<FreqRecord>{{TICKS_PER_DAY - 2, 20000}}));
  tsr::recorder_flush(rec);
  EXPECT_EQ(read_day(file(DAY2)), (std::vector<FreqRecord>{{0, 20002}}));
}

TEST_F(RecorderTest, TicksNeverGoBackWithinADayFile) {
  tsr::recorder_cycle(rec, {true, 20000}, {DAY1, 5000});
  // The reading is kept, but with the last tick used, 5000, in place of 4000, so the file stays
  // sorted by tick.
  tsr::recorder_cycle(rec, {true, 20001}, {DAY1, 4000});  // the clock was set back
  tsr::recorder_flush(rec);
  EXPECT_EQ(read_day(file(DAY1)), (std::vector<FreqRecord>{{5000, 20000}, {5000, 20001}}));
}

TEST_F(RecorderTest, RecordingOffShowsInTheStatusAndStopsTheBuffer) {
  tsr::recorder_cycle(rec, {true, 20000}, {DAY1, 1});
  EXPECT_EQ(call(0x1C).bx & RES_STATUS_RECORDING_OFF, 0);
  // 1Ah switches recording off and 1Bh switches it on again; 1Ch returns the status bits in BX.
  call(0x1A);
  EXPECT_EQ(call(0x1C).bx & RES_STATUS_RECORDING_OFF, RES_STATUS_RECORDING_OFF);
  EXPECT_EQ(read_day(file(DAY1)).size(), 1u);  // switching off wrote out the buffer
  EXPECT_FALSE(tsr::recorder_cycle(rec, {true, 20100}, {DAY1, 2}));
  EXPECT_EQ(call(0x01).bx, 20100);  // the live reading goes on
  call(0x1B);
  EXPECT_EQ(call(0x1C).bx & RES_STATUS_RECORDING_OFF, 0);
  // Only two cycles have passed since the reading at tick 1, so at this rate nothing would be due.
  // The cycle is accepted because switching on starts the rules afresh.
  rec.params.rateInCycles = 1000;
  EXPECT_TRUE(tsr::recorder_cycle(rec, {true, 20100}, {DAY1, 3}));  // at once after switching on
}

TEST_F(RecorderTest, FailedWriteKeepsTheReadingsAndSaysSoInTheStatus) {
  std::ofstream(rec.dDir) << "x";  // D is a file: nothing can be written
  tsr::recorder_cycle(rec, {true, 20000}, {DAY1, 1});
  EXPECT_EQ(tsr::recorder_flush(rec), -1);
  EXPECT_EQ(rec.buffer.size(), 1u);
  EXPECT_EQ(call(0x1C).bx & RES_STATUS_WRITE_FAILED, RES_STATUS_WRITE_FAILED);
  // With the blocking file gone the same buffer can be written, and that success clears the
  // failure bit.
  std::remove(rec.dDir.c_str());
  EXPECT_EQ(tsr::recorder_flush(rec), 0);
  EXPECT_EQ(call(0x1C).bx & RES_STATUS_WRITE_FAILED, 0);
  EXPECT_EQ(read_day(file(DAY1)), (std::vector<FreqRecord>{{1, 20000}}));
}

}  // namespace
