// The processors a program may use follow its CPU affinity (as `taskset` sets it).
#include "pc/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace {

TEST(Processors, FollowTheAffinityOfTheProgram) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(pc::usable_processors(), CPU_COUNT(&all));
  int one = 0;
  while (!CPU_ISSET(one, &all)) ++one;
  cpu_set_t pinned;
  CPU_ZERO(&pinned);
  CPU_SET(one, &pinned);
  ASSERT_EQ(sched_setaffinity(0, sizeof pinned, &pinned), 0);
  EXPECT_EQ(pc::usable_processors(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
