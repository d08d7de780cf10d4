/*
 * Follows batches through the outbox: adding numbers them, asking for the due ones marks them as
 * sent, and an acknowledgement removes them. The time is passed in as milliseconds, so resending
 * is tested without waiting.
 */
#include "common/fleet_outbox.h"

#include <gtest/gtest.h>

namespace {

using namespace fleet;

std::vector<uint64_t> seqs_of(const std::vector<const OutboxEntry*>& v) {
  std::vector<uint64_t> s;
  for (const OutboxEntry* e : v) s.push_back(e->seq);
  return s;
}

std::vector<FleetReading> one_reading(int64_t t) { return {{t, 20000}}; }

TEST(FleetOutbox, SendsInOrderAgainUntilAckedAndForgetsWhatWasStored) {
  FleetOutbox o;
  o.site = "s";
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(outbox_add(o, one_reading(i)), uint64_t(i));
  EXPECT_EQ(seqs_of(outbox_due(o, 0)), (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_TRUE(outbox_due(o, 1000).empty());  // out and not yet due again
  // Number 7 was never added; it is ignored, and the result counts just the batch removed.
  EXPECT_EQ(outbox_acked(o, {2, 7}), 1u);
  EXPECT_EQ(seqs_of(outbox_due(o, RESEND_AFTER_MS)), (std::vector<uint64_t>{1, 3}));
  // Both batches went out at RESEND_AFTER_MS, so one millisecond later nothing would be due
  // without this call.
  outbox_unsent(o);  // a new connection: all again at once
  EXPECT_EQ(seqs_of(outbox_due(o, RESEND_AFTER_MS + 1)), (std::vector<uint64_t>{1, 3}));
  FleetBatch b;
  ASSERT_EQ(fleet_decode_batch(o.entries.front().text, b), FLEET_OK);
  EXPECT_EQ(b.seq, 1u);
  EXPECT_EQ(b.site, "s");
}

TEST(FleetOutbox, BoundDropsTheOldestAndCountsThem) {
  FleetOutbox o;
  o.site = "s";
  o.maxEntries = 2;
  outbox_add(o, {{1, 20000}, {2, 20000}});
  outbox_add(o, one_reading(3));
  // The third batch exceeds the bound of two, so batch 1 goes, and its two readings are counted as
  // dropped.
  outbox_add(o, one_reading(4));
  EXPECT_EQ(o.droppedBatches, 1u);
  EXPECT_EQ(o.droppedReadings, 2u);
  EXPECT_EQ(seqs_of(outbox_due(o, 0)), (std::vector<uint64_t>{2, 3}));
}

TEST(FleetOutbox, WindowHoldsBackTheRestAndRestoredBatchesKeepTheirPlace) {
  FleetOutbox o;
  o.site = "s";
  for (size_t i = 0; i < SEND_WINDOW + 5; ++i) outbox_add(o, one_reading(int64_t(i) + 1));
  EXPECT_EQ(outbox_due(o, 0).size(), SEND_WINDOW);
  // The remaining five wait until acknowledgements free room in the window.
  EXPECT_TRUE(outbox_due(o, 1).empty());
  std::vector<uint64_t> first(SEND_WINDOW);
  for (size_t i = 0; i < SEND_WINDOW; ++i) first[i] = i + 1;
  outbox_acked(o, first);
  EXPECT_EQ(outbox_due(o, 2).size(), 5u);

  FleetOutbox r;
  r.site = "s";
  OutboxEntry e;
  e.seq = 9;
  outbox_restore(r, e);
  e.seq = 4;
  outbox_restore(r, e);
  outbox_restore(r, e);  // a batch restored twice is one batch
  EXPECT_EQ(r.entries.size(), 2u);
  // Batch 4 was restored after 9 yet stands first: entries are ordered by number, not by arrival.
  EXPECT_EQ(r.entries.front().seq, 4u);
  EXPECT_EQ(outbox_add(r, one_reading(1)), 10u);  // numbering goes on after the spool's
}

}  // namespace
