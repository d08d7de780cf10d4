/*
 * Keeps a live device's open or closed state and the timeline of its cycles. Measured and no-input
 * cycles both go through live_cycle and share lastCycleEnd, so either run continues where the
 * other stopped.
 */
#include "tsr/sources/live_device.h"

namespace tsr {

void live_init(LiveDevice& d, const std::string& name, double nominalHz) {
  d = LiveDevice{};
  d.name = name;
  d.nominalHz = nominalHz;
}

bool live_due(const LiveDevice& d, HostTime now) { return !d.open && now >= d.nextOpen; }

void live_failed(LiveDevice& d, HostTime now, const std::string& why) {
  d.nextOpen = now + LIVE_RETRY;
  d.lastError = why;
}

void live_opened(LiveDevice& d, HostTime now, SourceStats& stats, SourceSay say) {
  d.nextOpen = now + LIVE_RETRY;
  if (d.everOpened) ++stats.reopens;
  // An empty lastError means no attempt failed before, so a first-time success stays silent.
  if (!d.lastError.empty() && say) say(SOURCE_NOTICE, d.name + (d.everOpened ? " is back" : " is open now"));
  d.lastError.clear();
  d.everOpened = true;
  d.open = true;
  d.openedAt = now;
  // Otherwise live_stalled could count from a delivery before the loss and give up the new stream
  // at once.
  d.lastDelivery.reset();
}

void live_delivered(LiveDevice& d, HostTime now) { d.lastDelivery = now; }

bool live_stalled(const LiveDevice& d, HostTime now) {
  if (!d.open) return false;
  return d.lastDelivery ? now - *d.lastDelivery > LIVE_LOST_AFTER : now - d.openedAt > LIVE_FIRST_FRAMES;
}

void live_lost(LiveDevice& d, HostTime now, const std::string& why, SourceStats& stats, SourceSay say) {
  d.open = false;
  ++stats.losses;
  live_failed(d, now, why);
  if (say) say(SOURCE_WARNING, d.name + " is gone (" + why + "); no-input readings until it is back");
}

void live_cycle(LiveDevice& d, Sample sample, HostTime end, HostTime now, std::vector<SourceCycle>& out,
                SourceStats& stats) {
  if (d.lastCycleEnd && end < *d.lastCycleEnd) end = *d.lastCycleEnd;
  // Applied last, so now wins if the two bounds conflict.
  if (end > now) end = now;
  d.lastCycleEnd = end;
  SourceCycle c;
  c.sample = sample;
  c.end = end;
  out.push_back(c);
  ++stats.cycles;
}

void live_no_input(LiveDevice& d, HostTime now, std::vector<SourceCycle>& out, SourceStats& stats) {
  const HostSeconds cycle{1.0 / d.nominalHz};
  // Without an earlier cycle the run starts at now, handing on nothing yet. At 50 Hz, a last end
  // of 10.000 s and now at 10.050 s give ends 10.020 and 10.040; the remainder waits.
  if (!d.lastCycleEnd) d.lastCycleEnd = now;
  while (*d.lastCycleEnd + cycle <= now) live_cycle(d, Sample{false, 0}, *d.lastCycleEnd + cycle, now, out, stats);
}

std::string live_closed_text(const LiveDevice& d) {
  return ", not open (" + d.lastError + "): no-input readings until it opens, tried every second";
}

}  // namespace tsr
