// A site's batches from the moment they are made until a collector says they are stored:
// sent in order, sent again when no word came, the oldest given up first when the bound
// is reached. Time is handed in; the spool on disk and the broker are the caller's.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/fleet_message.h"

namespace fleet {

constexpr int64_t RESEND_AFTER_MS = 15000;
constexpr size_t SEND_WINDOW = 100;  // batches out without an ack, at most

struct OutboxEntry {
  uint64_t seq = 0;
  size_t readings = 0;
  std::string text;         // the encoded batch; empty while only the caller's disk has it
  uint64_t diskFile = 0;    // where the caller keeps it then: its own file number,
  uint64_t diskOffset = 0;  // the text's first byte there and its length
  uint32_t diskLength = 0;
  int64_t sentMs = -1;  // when it last went out, -1 never
};

struct FleetOutbox {
  std::string site;
  uint64_t nextSeq = 1;
  size_t maxEntries = 7 * 86400;    // a week of one batch a second
  std::deque<OutboxEntry> entries;  // by seq
  uint64_t droppedBatches = 0, droppedReadings = 0;
};

// Numbers the readings as the site's next batch and keeps it; returns the seq.
uint64_t outbox_add(FleetOutbox& o, std::vector<FleetReading> readings);
// Keeps a batch made before (from the spool), its number already given.
void outbox_restore(FleetOutbox& o, OutboxEntry e);
// Forgets the batches a collector has stored; returns how many were waiting.
size_t outbox_acked(FleetOutbox& o, const std::vector<uint64_t>& seqs);
// The batches to send now, oldest first: never sent, or sent resendMs ago and not acked,
// with at most SEND_WINDOW out and unanswered. Marks them sent at nowMs.
std::vector<const OutboxEntry*> outbox_due(FleetOutbox& o, int64_t nowMs, int64_t resendMs = RESEND_AFTER_MS);
// After a reconnect every batch waiting goes out again, in order.
void outbox_unsent(FleetOutbox& o);

}  // namespace fleet
