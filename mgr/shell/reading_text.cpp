// Which text the large reading shows for a status record.
#include <cstdio>

#include "mgr/shell/live.h"
#include "mgr/shell/number_text.h"
#include "mgr/shell/settings.h"
#include "pc/cp866.h"

namespace {

constexpr uint16_t SMALLEST_PERIOD = 10;  // µs: anything shorter is no reading
constexpr int NUMBER_COL = 20, NO_INPUT_COL = 12;

}  // namespace

bool reading_text(const NetStatus& n, char* text, int size, int* col) {
  if (n.status & RES_STATUS_RECORDING_OFF) {
    std::snprintf(text, size_t(size), "%s", "Откл. "_cp);
    *col = NUMBER_COL;
    return true;
  }
  if (n.period < SMALLEST_PERIOD) return false;
  if (n.noInput != 0) {
    std::snprintf(text, size_t(size), "%s", "Нет Uвх "_cp);
    *col = NO_INPUT_COL;
    return true;
  }
  if (n.period == RES_NO_READING) return false;
  format_fixed(text, size, 1000000.0 / n.period, 2, " ");
  *col = NUMBER_COL;
  return true;
}
