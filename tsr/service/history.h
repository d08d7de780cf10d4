// Simulated history for demonstrations: whole day files as the recorder would have
// written them, quickly and the same for the same seed, parameters and dates.
#pragma once

#include <cstdint>
#include <string>

#include "common/time/calendar.h"
#include "tsr/record/day_file.h"
#include "tsr/record/params.h"
#include "tsr/sources/sim_source.h"

namespace tsr {

constexpr int MAX_HISTORY_DAYS = 3660;

// Writes the day files of the `days` days that end the day before `today`, one
// continuous simulated mains from the first midnight on, recorded with params.
// A day file already there may hold real recordings: unless replace is set, nothing is
// written then and HISTORY_DAY_EXISTS comes back with its name. 0, or -1 with a message.
constexpr int HISTORY_DAY_EXISTS = 1;
int history_make(const std::string& dDir, int days, CivilDate today, SimProfile profile, uint64_t seed,
                 const ResidentParams& params, bool replace, std::string* err);

}  // namespace tsr
