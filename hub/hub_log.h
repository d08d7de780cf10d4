// The collector's messages: on stderr, with the journal's priority prefix when stderr is
// the journal (systemd sets JOURNAL_STREAM), plain on a terminal.
#pragma once

#include <syslog.h>

namespace hub {

__attribute__((format(printf, 2, 3))) void hub_log(int priority, const char* format, ...);

}  // namespace hub
