// Where the live grid time starts when it counts from a given day: the recorder's own
// day files from the start of that day up to now, laid out as the report lays them out.
#pragma once

#include <cstdint>
#include <string>

#include "common/time/calendar.h"
#include "common/timeline.h"

namespace tsr {

struct GridTimeStart {
  bool known = false;  // some cycle was counted
  double gainUs = 0;   // the grid clock's gain over them
  int files = 0;       // day files read
};

// 0, or -1 with the file that could not be read in *failed (errno says why). nowUs is
// standard time in microseconds.
int grid_time_from_files(const std::string& dDir, CivilDate from, int64_t nowUs, double nominalHz, HoldRule rule,
                         GridTimeStart* out, std::string* failed);

}  // namespace tsr
