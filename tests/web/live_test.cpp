// The ring between the recording loop and the server, and the live events.
#include "web/web_live.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace web;

// Tests the ring that hands readings from one writer to a reader, and the text of the live events.
// The reader keeps its own position in next; web_live_take moves it on, fills the vector and
// returns how many readings were overwritten before they could be taken. The readings carry
// running numbers as their time, so gaps and disorder show up.
WebReading reading(int64_t ms, uint16_t period, bool noInput = false) {
  WebReading r;
  r.standardMs = ms;
  r.utcOffsetSec = 7200;
  r.periodUs = period;
  r.noInput = noInput;
  return r;
}

TEST(WebLiveRing, ReaderGetsEveryReadingOrKnowsWhatItLost) {
  auto ring = std::make_unique<WebLiveRing>();
  uint64_t next = web_live_now(*ring);
  std::vector<WebReading> got;
  for (int i = 0; i < 10; ++i) web_live_push(*ring, reading(i, uint16_t(20000 + i)));
  EXPECT_EQ(web_live_take(*ring, &next, got), 0u);
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[3].periodUs, 20003);
  EXPECT_EQ(got[3].utcOffsetSec, 7200);
  // A reader far behind gets the newest half of the ring and the count of the rest.
  got.clear();
  for (uint64_t i = 0; i < 3 * WebLiveRing::SLOTS; ++i) web_live_push(*ring, reading(int64_t(i), 20000));
  uint64_t lost = web_live_take(*ring, &next, got);
  // Nothing may vanish silently: the readings delivered and the count of those lost add up to the
  // number pushed since the last take.
  EXPECT_EQ(lost + got.size(), 3 * WebLiveRing::SLOTS);
  EXPECT_EQ(got.back().standardMs, int64_t(3 * WebLiveRing::SLOTS - 1));
  for (size_t i = 1; i < got.size(); ++i) ASSERT_EQ(got[i].standardMs, got[i - 1].standardMs + 1);
}

TEST(WebLiveRing, AWriterNeverWaitsAndTheReaderSeesOrderedReadings) {
  auto ring = std::make_unique<WebLiveRing>();
  constexpr int64_t N = 400000;
  std::thread writer([&] {
    // Period and flag both follow from i, so a reading mixed from two pushes gives itself away.
    // For i = 70000 the period is 4464 and noInput is false.
    for (int64_t i = 1; i <= N; ++i) web_live_push(*ring, reading(i, uint16_t(i), (i & 1) != 0));
  });
  uint64_t next = 0, lost = 0;
  int64_t last = 0;
  std::vector<WebReading> got;
  // Ends even when readings are lost, because the newest one, number N, stays in the ring once the
  // writer is done.
  while (last < N) {
    got.clear();
    lost += web_live_take(*ring, &next, got);
    for (const WebReading& r : got) {
      ASSERT_GT(r.standardMs, last);
      ASSERT_EQ(r.periodUs, uint16_t(r.standardMs));  // never torn
      ASSERT_EQ(r.noInput, (r.standardMs & 1) != 0);
      last = r.standardMs;
    }
  }
  // The writer uses the ring by reference, so it must finish before the ring is freed.
  writer.join();
  EXPECT_LE(lost, uint64_t(N));
}

TEST(WebLiveEvents, ReadingAndStatusAsEvents) {
  // 2024-01-31 12:00:00.020 standard time, two hours ahead of UTC.
  int64_t ms = (int64_t(19753) * 86400 + 12 * 3600) * 1000 + 20;
  EXPECT_EQ(web_sse_reading(reading(ms, 20000)),
            "event: reading\ndata: {\"time\":\"2024-01-31T12:00:00.020+02:00\",\"utc\":\"2024-01-31T10:00:00.020Z\","
            "\"periodUs\":20000,\"hz\":50.0000,\"noInput\":false}\n\n");
  WebReading west = reading(20, 0xFFFF, true);
  // An offset of -12600 seconds prints as -03:30, and UTC is the standard time minus the offset:
  // 00:00 becomes 03:30.
  west.utcOffsetSec = -3 * 3600 - 1800;
  EXPECT_EQ(web_sse_reading(west),
            "event: reading\ndata: {\"time\":\"1970-01-01T00:00:00.020-03:30\",\"utc\":\"1970-01-01T03:30:00.020Z\","
            "\"periodUs\":65535,\"hz\":null,\"noInput\":true}\n\n");
  WebStatus s;
  s.station = "Подстанция \"Север\"\n";
  s.upperHz = 50.2;
  s.lowerHz = 49.8;
  s.recordingOn = true;
  s.today = "2024-01-31";
  std::string e = web_sse_status(s);
  // The quotes and the newline in the name must be escaped; a raw newline would end the event's
  // data line early. rfind at position 0 tests for a prefix.
  EXPECT_EQ(e.rfind("event: status\ndata: {\"station\":\"Подстанция \\\"Север\\\"\\u000a\",\"upperHz\":50.200,", 0), 0u)
      << e;
  EXPECT_NE(e.find("\"recordingOn\":true"), std::string::npos);
  EXPECT_EQ(e.find("signalLevelRatio"), std::string::npos);  // only for live sources
  EXPECT_EQ(e.substr(e.size() - 2), "\n\n");
}

}  // namespace
