// What the live sources' devices (a sound card, a serial line) share: one that is gone
// or not there yet is tried again every second, gives no-input cycles of the nominal
// length meanwhile, and the operator is told once when it goes and when it is back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tsr/sources/source.h"

namespace tsr {

constexpr HostSeconds LIVE_RETRY{1.0};
// An open device that delivers nothing this long is gone, whatever its calls say
// meanwhile (a sound server that died leaves a PCM reporting overruns for ever) ...
constexpr HostSeconds LIVE_LOST_AFTER{1.0};
// ... but a stream just opened may take longer for its first frames (a sound server's
// up to two seconds).
constexpr HostSeconds LIVE_FIRST_FRAMES{3.0};

struct LiveDevice {
  std::string name;  // "alsa:hw:1,0", as messages name it
  double nominalHz = 50;
  bool open = false;
  HostTime nextOpen{};    // while closed: the next attempt
  std::string lastError;  // why it is closed
  bool everOpened = false;
  std::optional<HostTime> lastCycleEnd;  // of the last cycle handed on
  HostTime openedAt{};
  std::optional<HostTime> lastDelivery;  // since it opened
};

void live_init(LiveDevice& d, const std::string& name, double nominalHz);
// True while the device is closed and due to be tried again at now.
bool live_due(const LiveDevice& d, HostTime now);
// An attempt to open it at now failed for why; the next is in a second.
void live_failed(LiveDevice& d, HostTime now, const std::string& why);
// It opened at now: counted as reopened when it was open before, and said when it was
// missing (say null at the first attempt: the source's description tells).
void live_opened(LiveDevice& d, HostTime now, SourceStats& stats, SourceSay say);
// It went away at now for why: counted as lost.
void live_lost(LiveDevice& d, HostTime now, const std::string& why, SourceStats& stats, SourceSay say);
// It delivered (frames, a line) at now.
void live_delivered(LiveDevice& d, HostTime now);
// True when the open device has delivered nothing for too long (LIVE_LOST_AFTER, or
// LIVE_FIRST_FRAMES after opening).
bool live_stalled(const LiveDevice& d, HostTime now);
// Hands on a cycle that ended at end: never before the last one, never after now.
void live_cycle(LiveDevice& d, Sample sample, HostTime end, HostTime now, std::vector<SourceCycle>& out,
                SourceStats& stats);
// No-input cycles of the nominal length up to now, from the last cycle on.
void live_no_input(LiveDevice& d, HostTime now, std::vector<SourceCycle>& out, SourceStats& stats);
// ", not open (why): no-input readings until it opens, tried every second"
std::string live_closed_text(const LiveDevice& d);

}  // namespace tsr
