// The live reading: the large frequency and its clock line, redrawn only where they change.
#include "mgr/shell/live.h"

#include <cstdio>
#include <cstring>

#include "common/freq_record.h"
#include "mgr/resident/resident.h"
#include "mgr/shell/main_screen.h"
#include "mgr/shell/network.h"
#include "mgr/shell/mgr_state.h"
#include "pc/bios.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "textui/msg_box.h"
#include "textui/screen.h"

namespace {

constexpr int kReadingRow = 12, kReadingRows = 8;
constexpr int kClockRow = 9, kClockCol = 24;
constexpr uint8_t kReadingAttr = 0x0E;
constexpr uint8_t kNoInputFirstByte = 0x8D;  // "Н" of "Нет Uвх "
// A recorder silent for this long (about 2 s) has no current reading: a stall of a few
// of the link's reply times is not yet one.
constexpr uint32_t kSilentTicks = 36;

// This computer's recorder and clock. False: no reading to show.
bool read_resident() {
  if (mgr.residentPresent == 0) return false;
  dos::Date d = dos::dos_get_date();
  dos::Time t = dos::dos_get_time();
  mgr.net.year = d.year;
  mgr.net.month = d.month;
  mgr.net.day = d.day;
  mgr.net.hour = t.hour;
  mgr.net.minute = t.minute;
  mgr.net.second = t.second;
  mgr.net.hundredths = t.hundredths;
  mux::Regs r;
  r.al = RES_STATUS;
  res_call(r);
  const uint32_t now = bios::ticks();
  if (r.al != RES_ANSWERED) {
    // The last reading is not shown as if it were current (the clock line keeps its time).
    const uint32_t silent = (now + TICKS_PER_DAY - mgr.lastAnswerTicks) % TICKS_PER_DAY;
    if (silent > kSilentTicks && mgr.lastReading[0] != '\0') live_clear();
    return false;
  }
  mgr.lastAnswerTicks = now;
  mgr.net.status = r.bx;
  mux::Regs q;
  q.al = RES_READING_BUFFERED;
  res_call(q);
  mgr.net.period = q.bx;
  mgr.net.noInput = q.cx;
  return true;
}

void live_pass() {
  if (lan_client()) {
    const NetPoll polled = network_poll();
    if (polled == NetPoll::Empty) live_clear();
    if (polled != NetPoll::Record) return;
  } else if (!read_resident()) {
    return;
  }

  char text[sizeof mgr.lastReading];
  int col = 0;
  if (!reading_text(mgr.net, text, sizeof text, &col)) return;
  bool changed = false;
  if (std::strcmp(text, mgr.lastReading) != 0) {
    if (static_cast<uint8_t>(mgr.lastReading[0]) == kNoInputFirstByte) live_clear();
    big_text(kReadingRow, col, text, mgr.lastReading, kReadingAttr);
    std::snprintf(mgr.lastReading, sizeof mgr.lastReading, "%s", text);
    changed = true;
  }

  char clock[sizeof mgr.lastClock];
  std::snprintf(clock, sizeof clock, "%2d:%02d:%02d         %2d-%02d-%04d\n", mgr.net.hour,
                mgr.net.minute, mgr.net.second, mgr.net.day, mgr.net.month, mgr.net.year);
  if (std::strcmp(clock, mgr.lastClock) != 0) {
    win_write_at(&mgr.mainArea, kClockRow, kClockCol, clock, kReadingAttr);
    std::snprintf(mgr.lastClock, sizeof mgr.lastClock, "%s", clock);
  }

  if (changed && lan_server()) network_publish(mgr.net);
}

}  // namespace

void live_update() {
  QuietMsgBoxes quiet;  // a disk error here fails silently instead of stopping the screen
  live_pass();
}

void live_clear() {
  for (int r = 0; r < kReadingRows; ++r) win_shift_row(&mgr.mainArea, kReadingRow + r, 0);
  mgr.lastReading[0] = '\0';
}
