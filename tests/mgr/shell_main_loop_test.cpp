/*
 * Tests the menu's key table and layout, then runs the whole program through tirvamgr_run() with
 * scripted input and the fake recorder. Because run() returns only when the program has ended, a
 * test queues all its keys, clicks and looks beforehand. The looks are callbacks in that queue:
 * they store what is on the screen at that moment in g_sights, which the test examines after
 * run(). Most scripts end with leave(), which answers the exit prompt.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mgr/resident/resident.h"
#include "mgr/shell/mgr_state.h"
#include "mgr/shell/shell.h"
#include "pc/machine.h"
#include "textui/input.h"
#include "tests/mgr/shell_test_support.h"

namespace {

using pc::script::keys;

// Left and right wrap round the four items: left from 0 gives 3, right from 3 gives 0. Up and down
// run the item just as Enter does, so they leave the index alone.
TEST(MenuKeys, MoveRunOrLeave) {
  struct Case {
    uint16_t key;
    int from, to;
    MenuKey action;
  };
  const Case cases[] = {
      {KEY_LEFT, 0, 3, MENU_KEY_PREV},    {KEY_LEFT, 2, 1, MENU_KEY_PREV},
      {KEY_RIGHT, 3, 0, MENU_KEY_NEXT},   {KEY_RIGHT, 1, 2, MENU_KEY_NEXT},
      {KEY_HOME, 2, 0, MENU_KEY_FIRST},   {KEY_END, 1, 3, MENU_KEY_LAST},
      {KEY_ENTER, 2, 2, MENU_KEY_RUN},    {KEY_UP, 1, 1, MENU_KEY_RUN},
      {KEY_DOWN, 3, 3, MENU_KEY_RUN},     {KEY_ESC, 2, 2, MENU_KEY_EXIT},
      {KEY_ALT_X, 0, 0, MENU_KEY_EXIT},   {KEY_PGUP, 2, 2, MENU_KEY_IGNORED},
      {KEY_PGDN, 2, 2, MENU_KEY_IGNORED}, {0x1E61 /* a */, 2, 2, MENU_KEY_IGNORED},
      {KEY_F2, 2, 2, MENU_KEY_IGNORED},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(menu_key(c.key), c.action) << std::hex << c.key;
    EXPECT_EQ(menu_item_after(c.from, menu_key(c.key)), c.to) << std::hex << c.key;
  }
}

// Each column is the one before plus its width: 2 + 15 = 17, 17 + 15 = 32, 32 + 17 = 49.
TEST(MenuLayout, ItemsFollowEachOtherFromColumn2) {
  menu_layout();
  const int cols[MENU_ITEMS] = {2, 17, 32, 49}, widths[MENU_ITEMS] = {15, 15, 17, 20};
  for (int i = 0; i < MENU_ITEMS; ++i) {
    EXPECT_EQ(g_mgr.menuItems[i].col, cols[i]) << i;
    EXPECT_EQ(g_mgr.menuItems[i].width, widths[i]) << i;
    EXPECT_EQ(g_mgr.menuItems[i].row, 0) << i;
  }
}

// What the test saw at the points it asked to look.
struct Sight {
  int item;
  uint8_t itemAttr;
  std::string screen;
};
// Global because look() is a plain callback without a fixture; MainLoop::SetUp empties it so that
// no sights carry over from the test before.
std::vector<Sight> g_sights;
void look(void*) {
  Sight s;
  s.item = g_mgr.currentItem;
  // Reads the colour at the first cell of the current item in the menu row, to tell whether the
  // highlight went along with currentItem.
  s.itemAttr = pc::script::attr_at(0, g_mgr.menuItems[g_mgr.currentItem].col);
  s.screen = pc::script::screen_text();
  g_sights.push_back(s);
}
// The 20 ms give the program time to act on the input queued before, so that look() sees the
// result and not the screen before it.
void look_later() {
  pc::script::wait_ms(20);
  pc::script::call(look, nullptr);
}

class MainLoop : public MgrTest {
 protected:
  void SetUp() override {
    MgrTest::SetUp();
    g_sights.clear();
  }
  // Call it after queuing the test's own input, since its fallback keys must come last. With argc
  // 1 the program sees no argument; with 2 it also gets the "/".
  int run(int argc = 1) {
    // Should the program not end with the test's own keys, these end it (and the test fails
    // on what it saw) instead of leaving it polling for ever.
    pc::script::wait_ms(120000);
    for (int i = 0; i < 3; ++i) keys({KEY_ESC, KEY_ALT_X, KEY_ENTER});
    char a0[] = "TIRVAMGR", a1[] = "/";
    char* argv[] = {a0, a1, nullptr};
    return tirvamgr_run(PROGRAM_PATH, argc, argv);
  }
  // Esc, then "  Включить регистратор" at the exit prompt.
  static void leave() { keys({KEY_ESC, KEY_ENTER}); }
};

TEST_F(MainLoop, StartsOnAnalysisAndLeavesTheScreenAsItWas) {
  std::string before = pc::script::screen_dump();
  look_later();
  leave();
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(g_sights.size(), 1u);
  EXPECT_EQ(g_sights[0].item, 2);
  EXPECT_EQ(g_sights[0].itemAttr, MENU_CURRENT_ATTR);
  EXPECT_NE(g_sights[0].screen.find("F1 - Справка, Esc - Выход"), std::string::npos);
  EXPECT_NE(g_sights[0].screen.find("    Анализ    "), std::string::npos);
  EXPECT_NE(g_sights[0].screen.find("Корректировка"), std::string::npos);
  EXPECT_EQ(pc::script::screen_dump(), before);
  EXPECT_EQ(g_fake.count(RES_RECORDING_ON), 1);
  EXPECT_EQ(g_fake.count(RES_FLUSH), 2);  // the check at start and the exit
  EXPECT_EQ(read_file("TIRVA_.INI").size(), 36u);
}

// Starting at item 2, the keys lead to 1, 0, round to 3, round to 0, End to 3, Home to 0, and Page
// Down leaves it at 0.
TEST_F(MainLoop, KeysMoveTheHighlight) {
  for (uint16_t k : {KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_RIGHT, KEY_END, KEY_HOME, KEY_PGDN}) {
    keys({k});
    look_later();
  }
  leave();
  run();
  std::vector<int> items;
  for (const Sight& s : g_sights) {
    items.push_back(s.item);
    EXPECT_EQ(s.itemAttr, MENU_CURRENT_ATTR);
  }
  EXPECT_EQ(items, (std::vector<int>{1, 0, 3, 0, 3, 0, 0}));
}

TEST_F(MainLoop, UpAndDownRunTheCurrentItem) {
  for (uint16_t k : {KEY_UP, KEY_DOWN, KEY_ENTER}) {
    // Home selects item 0, the parameters, whatever the round before left selected.
    keys({KEY_HOME, k});
    look_later();
    keys({KEY_ESC});  // closes the parameters window
  }
  leave();
  run();
  ASSERT_EQ(g_sights.size(), 3u);
  for (const Sight& s : g_sights) EXPECT_NE(s.screen.find("Изменение параметров резидента"), std::string::npos);
  EXPECT_EQ(g_fake.count(RES_INSTALLED), 4);  // at start and at each opening
}

TEST_F(MainLoop, AClickOnAnItemRunsIt) {
  // Item 0 covers columns 2 to 16 of row 0, so column 5 is inside it.
  pc::script::click(0, 5);  // " Настройка  "
  look_later();
  keys({KEY_ESC});
  leave();
  run();
  ASSERT_FALSE(g_sights.empty());
  EXPECT_NE(g_sights.back().screen.find("Изменение параметров резидента"), std::string::npos);
}

TEST_F(MainLoop, AClickOnTheStatusLineLeavesLikeEsc) {
  pc::script::click(24, 10);
  // The click brings up the exit prompt; Enter takes its first choice, which leaves recording on.
  keys({KEY_ENTER});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(g_fake.count(RES_RECORDING_ON), 1);
}

TEST_F(MainLoop, AClickOnTheMainAreaDoesNothing) {
  pc::script::click(12, 40);
  look_later();
  leave();
  run();
  ASSERT_EQ(g_sights.size(), 1u);
  EXPECT_EQ(g_sights[0].item, 2);
  EXPECT_EQ(g_sights[0].screen.find("Внимание! При выходе:"), std::string::npos);
}

// Right moves from item 2 to 3 before the prompt opens, so finding item 3 afterwards shows that
// cancelling did not reset the menu. On the second try Down picks the choice that turns recording
// off.
TEST_F(MainLoop, ACancelledExitPromptKeepsTheProgramAsItWas) {
  keys({KEY_RIGHT, KEY_ESC});
  look_later();
  keys({KEY_ESC});  // at the prompt
  look_later();
  keys({KEY_ESC, KEY_DOWN, KEY_ENTER});  // this time: leave, recording off
  run();
  ASSERT_EQ(g_sights.size(), 2u);
  EXPECT_NE(g_sights[0].screen.find("Внимание! При выходе:"), std::string::npos);
  EXPECT_EQ(g_sights[1].item, 3);
  EXPECT_EQ(g_sights[1].screen.find("Внимание! При выходе:"), std::string::npos);
  EXPECT_EQ(g_fake.count(RES_RECORDING_OFF), 1);
  EXPECT_EQ(g_fake.count(RES_RECORDING_ON), 0);
}

TEST_F(MainLoop, AltXLeavesToo) {
  keys({KEY_ALT_X, KEY_ENTER});
  EXPECT_EQ(run(), 0);
}

// Even this early end writes the 36 bytes of settings.
TEST_F(MainLoop, GivingUpAtTheMissingRecorderWarningEndsAtOnce) {
  g_fake.installed = false;
  keys({KEY_RIGHT, KEY_ENTER});  // ОТМЕНИТЬ
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(g_fake.count(RES_RECORDING_ON) + g_fake.count(RES_RECORDING_OFF), 0);  // no exit prompt
  EXPECT_EQ(read_file("TIRVA_.INI").size(), 36u);
}

// LAN support without a recorder makes the program a client, so there is no warning to answer and
// a single Esc ends it.
TEST_F(MainLoop, ALanClientLeavesWithoutPromptAndWritesNothing) {
  std::vector<uint8_t> ini(36, 0);
  ini[32] = 1;  // lanSupport
  write_file("TIRVA_.INI", ini);
  // Words are stored low byte first: 0x20, 0x4E is 0x4E20 = 20000, and 0xCD, 0x07 is 1997. The
  // bytes 30, 11 and 15 are the minute, hour and second that appear as 11:30:15.
  std::vector<uint8_t> net = {0x20, 0x4E, 0, 0, 0, 0, 30, 11, 0, 15, 0xCD, 0x07, 25, 10};
  write_file("TIRVAMGR.net", net);
  g_fake.installed = false;
  look_later();
  keys({KEY_ESC});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(read_file("TIRVA_.INI"), ini);
  EXPECT_EQ(read_file("TIRVAMGR.net"), net);
  EXPECT_EQ(g_fake.count(RES_RECORDING_ON) + g_fake.count(RES_RECORDING_OFF), 0);
  ASSERT_EQ(g_sights.size(), 1u);
  EXPECT_NE(g_sights[0].screen.find("11:30:15         25-10-1997"), std::string::npos);
}

TEST_F(MainLoop, TheLanServerLeavesALastRecord) {
  std::vector<uint8_t> ini(36, 0);
  ini[2] = 0x20;  // a plausible threshold, for the looks of it
  ini[3] = 0x4E;
  // With the recorder present, this LAN flag makes the program the server.
  ini[32] = 1;
  write_file("TIRVA_.INI", ini);
  leave();
  run();
  std::vector<uint8_t> net = read_file("TIRVAMGR.net");
  ASSERT_EQ(net.size(), 14u);
  // The first four bytes are the period and noInput, both 0xFFFF in the server's closing record.
  EXPECT_EQ(net[0], 0xFF);
  EXPECT_EQ(net[1], 0xFF);
  EXPECT_EQ(net[2], 0xFF);
  EXPECT_EQ(net[3], 0xFF);
}

TEST_F(MainLoop, F1ShowsTheMainHelpPage) {
  keys({KEY_F1});
  look_later();
  // This Esc closes the help page; the one in leave() then asks to exit.
  keys({KEY_ESC});
  leave();
  run();
  ASSERT_EQ(g_sights.size(), 1u);
  EXPECT_NE(g_sights[0].screen.find("ПРОГРАММА ОБСЛУЖИВАНИЯ РЕЗИДЕНТНОЙ ПРОГРАММЫ РЕГИСТРАТОРА ЧАСТОТЫ"),
            std::string::npos);
}

// The null saveBuf and the empty call list show that the program returns before it opens its
// screen areas or speaks to the recorder.
TEST_F(MainLoop, AnArgumentPrintsTheHelpPageAndTouchesNoScreen) {
  std::string before = pc::script::screen_dump();
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(2), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("1.43b"), std::string::npos);
  EXPECT_NE(out.find("TIRVA_.INI"), std::string::npos);
  EXPECT_EQ(pc::script::screen_dump(), before);
  EXPECT_EQ(g_mgr.background.saveBuf, nullptr);
  EXPECT_TRUE(g_fake.calls.empty());
}

}  // namespace
