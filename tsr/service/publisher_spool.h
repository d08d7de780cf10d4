// The publisher's spool: every batch is on disk before it goes out, and stays until a
// collector has stored it, so a broker or network outage, or a restart of the recorder,
// loses nothing. Batches lie in segment files of SPOOL_SEGMENT_BATCHES, named by their
// first batch number; a segment goes once all its batches are acknowledged or given up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/fleet_outbox.h"

namespace tsr {

constexpr uint64_t SPOOL_SEGMENT_BATCHES = 60;
constexpr int SPOOL_DEFAULT_DAYS = 7;
constexpr const char* SPOOL_SUFFIX = ".spool";

// A segment's bytes: "tirva-spool 1\n", then per batch "LENGTH\n" and the batch's text.
std::string spool_header();
std::string spool_record(std::string_view batchText);
// The whole batches of a segment's bytes (a torn last one, from a crash while writing,
// is left out) for site, each with its text's place in the bytes; -1 when the bytes are
// no segment.
int spool_decode(std::string_view bytes, const std::string& site, std::vector<fleet::OutboxEntry>& out);

struct SpoolSegment {
  uint64_t firstSeq = 0, lastSeq = 0;
  std::string path;
};

struct Spool {
  std::string dir;
  std::vector<SpoolSegment> segments;  // oldest first; the last is being written
  int fd = -1;                         // of the last segment
  std::string error;
};

// Opens dir (made when missing) and hands back what an earlier run left unacknowledged.
int spool_open(Spool& s, const std::string& dir, fleet::FleetOutbox& into);
// Appends the batch and syncs it, and notes in e where it lies; -1 when the disk refuses
// (it is still sent, from memory).
int spool_append(Spool& s, fleet::OutboxEntry& e);
// The text of a batch that lies only in the spool; -1 when it cannot be read.
int spool_read(const Spool& s, const fleet::OutboxEntry& e, std::string& text);
// Deletes the segments none of whose batches still wait in the outbox.
void spool_forget(Spool& s, const fleet::FleetOutbox& o);
void spool_close(Spool& s);

}  // namespace tsr
