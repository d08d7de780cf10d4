// The local-network roles: the computer with the recorder (server) writes its reading to
// the network status file beside the program; the copies without one (clients) read it.
#pragma once

struct NetStatus;

// What a client's poll of the status file found.
enum class NetPoll {
  Nothing,  // not yet time, or no file to be had
  Record,   // the server's record, now in g_mgr.net
  Empty,    // the file holds nothing: there is no reading to show
};

// Arms the server's first flush request, at start.
void network_start();
// The server's last record, without a reading, at the end.
void network_end();
// Client: the server's record, at most once every netPollTicks.
NetPoll network_poll();
// Server: the shown reading changed. Asks the recorder to flush at most every
// tableRefreshSec seconds and writes the record.
void network_publish(const NetStatus& n);
// Writes the record at the start of the network status file (opened for reading and
// writing, else created); 0, or -1 when the file cannot be had.
int net_status_write(const NetStatus& n);
