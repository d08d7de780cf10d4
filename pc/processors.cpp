/*
 * Counts the processors in the affinity mask; if that fails, takes the library's figure, where 0
 * means unknown.
 */
#include "pc/processors.h"

#include <sched.h>

#include <thread>

namespace pc {

int usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? int(online) : 1;
}

}  // namespace pc
