#include "tsr/service/history.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/time/standard_time.h"
#include "tsr/record/rules.h"

namespace tsr {
namespace {

constexpr int64_t NO_VOLTAGE_CYCLE_US = 20000;  // without voltage time passes by the nominal cycle
constexpr int64_t US_PER_MS = 1000;
constexpr int64_t US_PER_DAY = int64_t(MS_PER_DAY) * US_PER_MS;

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
  // Each cycle lasts its own period, so a day holds as many as the grid gave: the count
  // shows grid time. A cycle belongs to the day it begins in; the next day begins where
  // it ended.
  int64_t startUs = 0;  // of the next cycle, after the day's midnight
  for (int k = -days; k < 0; ++k) {
    CivilDate d = civil_add_days(today, k);
    RuleState rules;  // each day file starts with a reading at midnight
    recs.clear();
    for (; startUs < US_PER_DAY;) {
      uint16_t period;
      const int64_t at = startUs;
      Sample in = sim_next(sim, uint32_t(at / US_PER_MS));
      startUs += in.voltage ? int64_t(in.periodUs) : NO_VOLTAGE_CYCLE_US;
      if (!rules_cycle(rules, params, in, &period)) continue;
      uint32_t ticks = ticks_of_time_of_day(std::chrono::milliseconds(at / US_PER_MS));
      recs.push_back({ticks, period});
    }
    startUs -= US_PER_DAY;
    if (day_file_replace(dDir, date_key(d.year, d.month, d.day), recs.data(), recs.size()) != 0) {
      *err = day_file_path(dDir, date_key(d.year, d.month, d.day)) + ": " + std::strerror(errno);
      return -1;
    }
  }
  return 0;
}

}  // namespace tsr
