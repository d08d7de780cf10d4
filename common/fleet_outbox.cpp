/*
 * Keeps entries sorted by seq, which the binary searches for restores and acks rely on: a new
 * batch is appended under the highest number, a restored one inserted in its place. Sending only
 * stamps sentMs; an entry leaves through an ack or the bound.
 */
#include "common/fleet_outbox.h"

#include <algorithm>

namespace fleet {
namespace {

void drop_oldest(FleetOutbox& o) {
  while (o.entries.size() > o.maxEntries) {
    ++o.droppedBatches;
    o.droppedReadings += o.entries.front().readings;
    o.entries.pop_front();
  }
}

}  // namespace

uint64_t outbox_add(FleetOutbox& o, std::vector<FleetReading> readings) {
  FleetBatch b{o.site, o.nextSeq++, std::move(readings)};
  OutboxEntry e;
  e.seq = b.seq;
  e.readings = b.readings.size();
  e.text = fleet_encode_batch(b);
  o.entries.push_back(std::move(e));
  drop_oldest(o);
  return b.seq;
}

void outbox_restore(FleetOutbox& o, OutboxEntry e) {
  e.sentMs = -1;
  // Restoring seq 7 moves nextSeq to at least 8, so no new batch reuses its number.
  if (e.seq >= o.nextSeq) o.nextSeq = e.seq + 1;
  auto at = std::lower_bound(o.entries.begin(), o.entries.end(), e.seq,
                             [](const OutboxEntry& x, uint64_t s) { return x.seq < s; });
  if (at != o.entries.end() && at->seq == e.seq) return;
  o.entries.insert(at, std::move(e));
  // When the outbox is full, a restored entry older than the rest is itself dropped.
  drop_oldest(o);
}

size_t outbox_acked(FleetOutbox& o, const std::vector<uint64_t>& seqs) {
  size_t n = 0;
  for (uint64_t s : seqs) {
    auto at = std::lower_bound(o.entries.begin(), o.entries.end(), s,
                               [](const OutboxEntry& x, uint64_t v) { return x.seq < v; });
    if (at == o.entries.end() || at->seq != s) continue;
    o.entries.erase(at);
    ++n;
  }
  return n;
}

// A later ack or restore can invalidate the returned pointers.
std::vector<const OutboxEntry*> outbox_due(FleetOutbox& o, int64_t nowMs, int64_t resendMs) {
  std::vector<const OutboxEntry*> out;
  size_t waiting = 0;
  // Batches still awaiting an ack take their places first: with 98 of them, at most two more go
  // out.
  for (const OutboxEntry& e : o.entries)
    if (e.sentMs >= 0 && nowMs - e.sentMs < resendMs) ++waiting;
  for (OutboxEntry& e : o.entries) {
    if (waiting >= SEND_WINDOW) break;
    if (e.sentMs >= 0 && nowMs - e.sentMs < resendMs) continue;
    e.sentMs = nowMs;
    out.push_back(&e);
    ++waiting;
  }
  return out;
}

void outbox_unsent(FleetOutbox& o) {
  for (OutboxEntry& e : o.entries) e.sentMs = -1;
}

}  // namespace fleet
