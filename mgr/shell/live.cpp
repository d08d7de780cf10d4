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

constexpr int READING_ROW = 12, READING_ROWS = 8;
constexpr int CLOCK_ROW = 9, CLOCK_COL = 24;
constexpr uint8_t READING_ATTR = 0x0E;
constexpr uint8_t NO_INPUT_FIRST_BYTE = 0x8D;  // "Н" of "Нет Uвх "
// A recorder silent for this long (about 2 s) has no current reading: a stall of a few
// of the link's reply times is not yet one.
constexpr uint32_t SILENT_TICKS = 36;
// After the recorder's turn its new answers are there this soon.
constexpr uint64_t TURN_MARGIN_MS = 2;

// This computer's recorder and clock. False: no reading to show.
bool read_resident() {
  if (g_mgr.residentPresent == 0) return false;
  dos::Date d = dos::dos_get_date();
  dos::Time t = dos::dos_get_time();
  g_mgr.net.year = d.year;
  g_mgr.net.month = d.month;
  g_mgr.net.day = d.day;
  g_mgr.net.hour = t.hour;
  g_mgr.net.minute = t.minute;
  g_mgr.net.second = t.second;
  g_mgr.net.hundredths = t.hundredths;
  mux::Regs r;
  r.al = RES_STATUS;
  res_call(r);
  const uint32_t now = bios::ticks();
  if (r.al != RES_ANSWERED) {
    // The last reading is not shown as if it were current (the clock line keeps its time).
    const uint32_t silent = (now + TICKS_PER_DAY - g_mgr.lastAnswerTicks) % TICKS_PER_DAY;
    if (silent > SILENT_TICKS && g_mgr.lastReading[0] != '\0') live_clear();
    return false;
  }
  g_mgr.lastAnswerTicks = now;
  g_mgr.net.status = r.bx;
  mux::Regs q;
  q.al = RES_READING_BUFFERED;
  res_call(q);
  g_mgr.net.period = q.bx;
  g_mgr.net.noInput = q.cx;
  // Nothing to show changes before the recorder's next turn: the next pass follows it.
  uint64_t turnMs = 0;
  if (res_answers_due(&turnMs)) bios::kbd_idle_until(turnMs + TURN_MARGIN_MS);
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

  char text[sizeof g_mgr.lastReading];
  int col = 0;
  if (!reading_text(g_mgr.net, text, sizeof text, &col)) return;
  bool changed = false;
  if (std::strcmp(text, g_mgr.lastReading) != 0) {
    if (static_cast<uint8_t>(g_mgr.lastReading[0]) == NO_INPUT_FIRST_BYTE) live_clear();
    big_text(READING_ROW, col, text, g_mgr.lastReading, READING_ATTR);
    std::snprintf(g_mgr.lastReading, sizeof g_mgr.lastReading, "%s", text);
    changed = true;
  }

  char clock[sizeof g_mgr.lastClock];
  std::snprintf(clock, sizeof clock, "%2d:%02d:%02d         %2d-%02d-%04d\n", g_mgr.net.hour, g_mgr.net.minute,
                g_mgr.net.second, g_mgr.net.day, g_mgr.net.month, g_mgr.net.year);
  if (std::strcmp(clock, g_mgr.lastClock) != 0) {
    win_write_at(&g_mgr.mainArea, CLOCK_ROW, CLOCK_COL, clock, READING_ATTR);
    std::snprintf(g_mgr.lastClock, sizeof g_mgr.lastClock, "%s", clock);
  }

  if (changed && lan_server()) network_publish(g_mgr.net);
}

}  // namespace

void live_update() {
  QuietMsgBoxes quiet;  // a disk error here fails silently instead of stopping the screen
  live_pass();
}

void live_clear() {
  for (int r = 0; r < READING_ROWS; ++r) win_shift_row(&g_mgr.mainArea, READING_ROW + r, 0);
  g_mgr.lastReading[0] = '\0';
}
