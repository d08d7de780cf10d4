#include "tsr/service/history.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tsr/record/rules.h"

namespace tsr {
namespace {

constexpr uint32_t CYCLES_PER_DAY = 24u * 3600u * 50u;

// Days since 1970-01-01 and back (proleptic Gregorian calendar).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = unsigned(y - era * 400);
  unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

CivilDate civil_from_days(int64_t z) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = unsigned(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = int64_t(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  unsigned d = doy - (153 * mp + 2) / 5 + 1;
  unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {uint16_t(y + (m <= 2)), uint8_t(m), uint8_t(d)};
}

}  // namespace

CivilDate date_add_days(CivilDate d, int n) { return civil_from_days(days_from_civil(d.year, d.month, d.day) + n); }

int history_make(const std::string& dDir, int days, CivilDate today, SimProfile profile, uint64_t seed,
                 const ResidentParams& params, bool replace, std::string* err) {
  if (days < 1 || days > MAX_HISTORY_DAYS) {
    *err = "the number of days must be 1 to " + std::to_string(MAX_HISTORY_DAYS);
    return -1;
  }
  for (int k = -days; k < 0 && !replace; ++k) {
    CivilDate d = date_add_days(today, k);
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
    CivilDate d = date_add_days(today, k);
    RuleState rules;  // each day file starts with a reading at midnight
    recs.clear();
    for (uint32_t c = 0; c < CYCLES_PER_DAY; ++c) {
      uint16_t period;
      Sample in = sim_next(sim, c * 20u);
      if (!rules_cycle(rules, params, in, &period)) continue;
      uint32_t ticks = uint32_t(uint64_t(c) * 20u * 1193180u / 65536u / 1000u);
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
