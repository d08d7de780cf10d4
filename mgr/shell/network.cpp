// The local-network roles: the network status file written by the server, read by clients.
#include "mgr/shell/network.h"

#include <cstring>

#include "mgr/resident/resident.h"
#include "mgr/shell/deadlines.h"
#include "mgr/shell/mgr_state.h"
#include "pc/dos.h"

namespace {

// Passes the reading between computers through one small status file that the server overwrites
// and the clients poll. Two tick deadlines hold back the client's polls and the server's flush
// requests, each armed anew when it is used.
void arm_flush() { deadline_arm(uint32_t(g_mgr.settings.tableRefreshSec) * DEADLINE_TICKS_PER_SECOND, DEADLINE_FLUSH); }

}  // namespace

void network_start() { arm_flush(); }

void network_end() {
  if (!lan_server()) return;
  NetStatus last = g_mgr.net;
  last.period = RES_NO_READING;
  last.noInput = RES_NO_READING;
  net_status_write(last);
}

NetPoll network_poll() {
  if (deadline_passed(DEADLINE_REFRESH) == DEADLINE_PENDING) return NetPoll::Nothing;
  // Armed before the open, so a missing file too is tried again only after the full interval.
  deadline_arm(g_mgr.settings.netPollTicks, DEADLINE_REFRESH);
  int h = dos::dos_open(g_mgr.netStatusPath, dos::OPEN_READ | dos::SHARE_DENY_NONE);
  if (h < 0) return NetPoll::Nothing;
  uint8_t buf[sizeof(NetStatus)];
  int32_t n = dos::dos_read(h, buf, sizeof buf);
  dos::dos_close(h);
  if (n <= 0) return NetPoll::Empty;
  std::memcpy(&g_mgr.net, buf, size_t(n));
  return NetPoll::Record;
}

void network_publish(const NetStatus& n) {
  if (deadline_passed(DEADLINE_FLUSH) == DEADLINE_PASSED) {
    res_flush();
    arm_flush();
  }
  net_status_write(n);
}

int net_status_write(const NetStatus& n) {
  // An existing file is opened, not created anew: creating would empty it first, and a client
  // reading just then would take its reading off the screen.
  int h = dos::dos_open(g_mgr.netStatusPath, dos::OPEN_READWRITE | dos::SHARE_DENY_NONE);
  if (h < 0) h = dos::dos_create(g_mgr.netStatusPath, 0);
  if (h < 0) return -1;
  int32_t w = dos::dos_write(h, &n, sizeof n);
  int c = dos::dos_close(h);
  return (w == int32_t(sizeof n) && c == 0) ? 0 : -1;
}
