#include "tsr/service/history.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/time/standard_time.h"
#include "tsr/record/rules.h"

namespace tsr {
namespace {

constexpr uint32_t CYCLE_MS = 20;
constexpr uint32_t CYCLES_PER_DAY = uint32_t(MS_PER_DAY / CYCLE_MS);

}  // namespace

int history_make(const std::string& dDir, int days, CivilDate today, SimProfile profile, uint64_t seed,
                 const ResidentParams& params, bool replace, std::string* err) {
  if (days < 1 || days > MAX_HISTORY_DAYS) {
    *err = "the number of days must be 1 to " + std::to_string(MAX_HISTORY_DAYS);
    return -1;
  }
  for (int k = -days; k < 0 && !replace; ++k) {
    CivilDate d = civil_add_days(today, k);
    std::string path = day_file_path(dDir, date_key(d.year, d.month, d.day));
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
      *err = path + " is there already; --replace writes simulated days over recorded ones";
      return HISTORY_DAY_EXISTS;
    }
  }
  SimState sim;
  sim_init(sim, profile, seed);
  std::vector<FreqRecord> recs;
  for (int k = -days; k < 0; ++k) {
    CivilDate d = civil_add_days(today, k);
    RuleState rules;  // each day file starts with a reading at midnight
    recs.clear();
    for (uint32_t c = 0; c < CYCLES_PER_DAY; ++c) {
      uint16_t period;
      Sample in = sim_next(sim, c * CYCLE_MS);
      if (!rules_cycle(rules, params, in, &period)) continue;
      uint32_t ticks = ticks_of_time_of_day(std::chrono::milliseconds(int64_t(c) * CYCLE_MS));
      recs.push_back({ticks, period});
    }
    if (day_file_replace(dDir, date_key(d.year, d.month, d.day), recs.data(), recs.size()) != 0) {
      *err = day_file_path(dDir, date_key(d.year, d.month, d.day)) + ": " + std::strerror(errno);
      return -1;
    }
  }
  return 0;
}

}  // namespace tsr
