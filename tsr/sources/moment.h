// Moments of a recording: given in local time, stamped in local standard time as every
// reading of the recorder is.
#pragma once

#include <string>

#include "common/time/standard_time.h"

namespace tsr {

// Local standard time of a moment in seconds since the epoch.
StandardMs standard_time_of_epoch(double epochSec);
// "YYYY-MM-DDTHH:MM:SS" in local time to seconds since the epoch; false when it is not
// such a text or no such moment.
bool parse_local_moment(const std::string& text, double* epochSec);
// The same form of a moment, for messages.
std::string format_local_moment(double epochSec);

}  // namespace tsr
