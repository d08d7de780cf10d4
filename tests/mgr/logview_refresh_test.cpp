// Growth of the day file while the table is open: refreshed from the end at the bottom only.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <list>

#include "mgr/logview/logview_state.h"
#include "mgr/shell/mgr_state.h"
#include "pc/machine.h"
#include "tests/mgr/logview_fixture.h"
#include "textui/input.h"

namespace {

using pc::script::keys;
using pc::script::wait_ms;

constexpr int R = 17;

class LogRefresh : public LogViewTest {
 protected:
  // Runs fn at this point of the script.
  void at_this_point(std::function<void()> fn) {
    actions_.push_back(std::move(fn));
    pc::script::call([](void* f) { (*static_cast<std::function<void()>*>(f))(); }, &actions_.back());
  }
  void count_now() {
    at_this_point([this] { opens_.push_back(g_lv.opens); });
  }
  std::vector<uint32_t> opens_;

 private:
  std::list<std::function<void()>> actions_;
};

TEST_F(LogRefresh, NewReadingsAppearAtTheBottomAfterTheInterval) {
  g_mgr.settings.tableRefreshSec = 30;  // 540 ticks, about 29.7 s
  auto recs = readings(60);
  write_day(std::vector<FreqRecord>(recs.begin(), recs.begin() + 40));
  shot_now();
  const std::string torn = bytes_of(recs[43]);
  at_this_point([&] {
    append_day(std::vector<FreqRecord>(recs.begin() + 40, recs.begin() + 43));
    append_bytes(torn.substr(0, 3));
  });
  wait_ms(29000);
  shot_now();  // before the deadline: still the old end
  wait_ms(2000);
  shot_now();  // refreshed: three more, the torn record left out
  at_this_point([&] { append_bytes(torn.substr(3)); });
  wait_ms(31000);
  shot_now();  // the completed record is there too
  keys({KEY_ESC});
  browse();

  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[0].times, times_of(recs, 40 - R, R));
  EXPECT_EQ(shots[1].times, times_of(recs, 40 - R, R));
  EXPECT_EQ(shots[2].times, times_of(recs, 43 - R, R));
  EXPECT_TRUE(shots[2].atBottom);
  EXPECT_EQ(shots[2].bar, R);
  EXPECT_EQ(shots[3].times, times_of(recs, 44 - R, R));
}

TEST_F(LogRefresh, NothingIsReadAgainWhileTheTableIsScrolledUp) {
  g_mgr.settings.tableRefreshSec = 30;
  auto recs = readings(60);
  write_day(std::vector<FreqRecord>(recs.begin(), recs.begin() + 40));
  keys_then_shot({KEY_UP});  // away from the bottom
  count_now();
  at_this_point([&] { append_day(std::vector<FreqRecord>(recs.begin() + 40, recs.begin() + 45)); });
  wait_ms(90000);
  shot_now();  // three deadlines later: unchanged, the file not opened again
  count_now();
  keys_then_shot({KEY_END});  // back at the bottom: the passed deadline refreshes at once
  count_now();
  keys({KEY_ESC});
  browse();

  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].times, times_of(recs, 39 - R, R));
  EXPECT_EQ(shots[1].times, shots[0].times);
  EXPECT_EQ(shots[2].times, times_of(recs, 45 - R, R));
  ASSERT_EQ(opens_.size(), 3u);
  EXPECT_EQ(opens_[1], opens_[0]);
  EXPECT_EQ(opens_[2], opens_[1] + 1);
}

TEST_F(LogRefresh, AnUnchangedFileKeepsTheTableAsItIs) {
  g_mgr.settings.tableRefreshSec = 1;
  auto recs = readings(40);
  write_day(recs);
  shot_now();
  count_now();
  wait_ms(5000);
  count_now();
  keys_then_shot({KEY_UP});  // the current record is still the bottom row
  keys({KEY_ESC});
  browse();

  ASSERT_EQ(opens_.size(), 2u);
  EXPECT_GE(opens_[1], opens_[0] + 4);  // reopened at every deadline
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].times, times_of(recs, 40 - R, R));
  EXPECT_EQ(shots[1].times, times_of(recs, 39 - R, R));
}

TEST_F(LogRefresh, AFileThatDisappearsEmptiesTheTable) {
  g_mgr.settings.tableRefreshSec = 1;
  write_day(readings(40));
  shot_now();
  at_this_point([&] { std::remove(host("D/19971025.frq").c_str()); });
  wait_ms(2000);
  keys({KEY_ENTER});  // the message box: ПРОДОЛЖИТЬ
  shot_now();
  keys({KEY_ESC});
  browse();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].times.size(), size_t(R));
  EXPECT_TRUE(shots[1].times.empty());
}

}  // namespace
