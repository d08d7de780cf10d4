// Which text the large reading shows for a status record.
#include <cstdio>

#include "mgr/shell/live.h"
#include "mgr/shell/number_text.h"
#include "mgr/shell/settings.h"
#include "pc/cp866.h"

namespace {

constexpr uint16_t kNoValue = 0xFFFF;
constexpr uint16_t kSmallestPeriod = 10;  // µs: anything shorter is no reading
constexpr int kNumberCol = 20, kNoInputCol = 12;

}  // namespace

bool reading_text(const NetStatus& n, char* text, int size, int* col) {
  if (n.status & RES_STATUS_RECORDING_OFF) {
    std::snprintf(text, size_t(size), "%s", "Откл. "_cp);
    *col = kNumberCol;
    return true;
  }
  if (n.period < kSmallestPeriod) return false;
  if (n.noInput != 0) {
    std::snprintf(text, size_t(size), "%s", "Нет Uвх "_cp);
    *col = kNoInputCol;
    return true;
  }
  if (n.period == kNoValue) return false;
  format_fixed(text, size, 1000000.0 / n.period, 2, " ");
  *col = kNumberCol;
  return true;
}
