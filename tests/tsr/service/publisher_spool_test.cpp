#include "tsr/service/publisher_spool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace tsr;

std::string batch_text(const std::string& site, uint64_t seq) {
  return fleet::fleet_encode_batch({site, seq, {{int64_t(seq) * 1000, 20000}}});
}

TEST(PublisherSpool, SegmentBytesDecodeToTheirBatchesAndATornTailIsLeftOut) {
  std::string bytes = spool_header() + spool_record(batch_text("s", 1)) + spool_record(batch_text("other", 2)) +
                      spool_record("tirva 1 readings s 3 1\nbroken\n") + spool_record(batch_text("s", 4));
  std::string torn = spool_record(batch_text("s", 5));
  std::vector<fleet::OutboxEntry> out;
  ASSERT_EQ(spool_decode(bytes + torn.substr(0, torn.size() - 3), "s", out), 0);
  ASSERT_EQ(out.size(), 2u);  // another site's batch and a damaged one are not sent
  EXPECT_EQ(out[0].seq, 1u);
  EXPECT_EQ(out[1].seq, 4u);
  EXPECT_EQ(out[1].readings, 1u);
  EXPECT_EQ(out[1].text, batch_text("s", 4));
  out.clear();
  EXPECT_EQ(spool_decode("not a spool\n", "s", out), -1);
  EXPECT_EQ(spool_decode(spool_header() + "99999999999\nx", "s", out), 0);
  EXPECT_TRUE(out.empty());
}

TEST(PublisherSpool, WhatWasNotAcknowledgedComesBackAfterARestart) {
  auto dir = std::filesystem::temp_directory_path() / ("spool" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  fleet::FleetOutbox o;
  o.site = "s";
  Spool sp;
  ASSERT_EQ(spool_open(sp, dir.string(), o), 0);
  for (uint64_t i = 0; i < SPOOL_SEGMENT_BATCHES + 5; ++i) {
    fleet::outbox_add(o, {{int64_t(i) + 1, 20000}});
    ASSERT_EQ(spool_append(sp, o.entries.back()), 0) << sp.error;
  }
  std::string last;
  ASSERT_EQ(spool_read(sp, o.entries.back(), last), 0);
  EXPECT_EQ(last, o.entries.back().text);
  // The whole first segment is stored: its file goes; one of the second is not.
  std::vector<uint64_t> first;
  for (uint64_t s = 1; s <= SPOOL_SEGMENT_BATCHES + 2; ++s) first.push_back(s);
  fleet::outbox_acked(o, first);
  spool_forget(sp, o);
  EXPECT_EQ(sp.segments.size(), 1u);
  spool_close(sp);

  fleet::FleetOutbox again;
  again.site = "s";
  Spool sp2;
  ASSERT_EQ(spool_open(sp2, dir.string(), again), 0);
  // The second segment's five come back: the acknowledged ones among them are sent again,
  // which a collector takes as nothing new.
  ASSERT_EQ(again.entries.size(), 5u);
  EXPECT_EQ(again.entries.front().seq, SPOOL_SEGMENT_BATCHES + 1);
  // Only their places are in memory; the texts come from the disk as they were sent.
  std::string text;
  for (const fleet::OutboxEntry& e : again.entries) {
    EXPECT_TRUE(e.text.empty());
    ASSERT_EQ(spool_read(sp2, e, text), 0);
    fleet::FleetBatch b;
    ASSERT_EQ(fleet::fleet_decode_batch(text, b), fleet::FLEET_OK);
    EXPECT_EQ(b.seq, e.seq);
    EXPECT_EQ(b.readings.front().utcUs, int64_t(e.seq));
  }
  EXPECT_EQ(fleet::outbox_add(again, {{999999, 20000}}), SPOOL_SEGMENT_BATCHES + 6);
  spool_close(sp2);
  std::filesystem::remove_all(dir);
}

}  // namespace
