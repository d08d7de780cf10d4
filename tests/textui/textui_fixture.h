// Test fixture of the toolkit: a scripted 80 x 25 machine and fresh toolkit state.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "textui/input.h"
#include "textui/pick_list.h"
#include "textui/screen.h"
#include "textui/textui_state.h"

class TextUiTest : public ::testing::Test {
 protected:
  void SetUp() override { start(25, 80); }
  void TearDown() override { EXPECT_FALSE(pc::script::exhausted()) << "the script ran out"; }

 public:
  static void start(int rows, int columns) {
    pc::machine_start_scripted(rows, columns);
    textui_reset();
    scr_init();
  }

  // A screen where every cell differs from its neighbours.
  static void fill_pattern() {
    for (int r = 0; r < g_tui.screen.rows; ++r)
      for (int c = 0; c < g_tui.screen.columns; ++c)
        scr_put_cell(static_cast<uint8_t>('A' + (r * 7 + c) % 26), static_cast<uint8_t>(1 + (r + c) % 14), r, c);
  }

  static std::vector<uint16_t> snapshot() {
    std::vector<uint16_t> cells;
    for (int r = 0; r < g_tui.screen.rows; ++r)
      for (int c = 0; c < g_tui.screen.columns; ++c) cells.push_back(pc::script::cell(r, c));
    return cells;
  }

  static uint8_t ch(int row, int col) { return static_cast<uint8_t>(pc::script::cell(row, col) & 0xFF); }
  static uint8_t at(int row, int col) { return pc::script::attr_at(row, col); }
  // The screen characters of a row from col, len cells, as code page 866 bytes.
  static std::string bytes(int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c) s += static_cast<char>(ch(row, c));
    return s;
  }
};

// A list's window, open at (2, 10), 7 x 30, framed with "   <Esc>" in its footer: 5 inner
// rows from screen row 3, column 11; the mouse is on.
class FramedListTest : public TextUiTest {
 protected:
  void SetUp() override {
    TextUiTest::SetUp();
    mouse_control(MOUSE_INIT);
    strcpy(footer, "   <Esc>");
    ASSERT_EQ(win_init(&w, {.wantSave = true,
                            .height = 7,
                            .width = 30,
                            .attr = 0x30,
                            .frameStyle = FRAME_SINGLE_SIDES,
                            .frameAttr = 0x3F,
                            .footer = footer,
                            .footerAttr = 0x3F}),
              0);
    win_open(&w, 2, 10);
  }
  void TearDown() override {
    win_close(&w);
    TextUiTest::TearDown();
  }
  // A list's item: the context is the text before the number, handed on as it was given.
  static void numbered_text(char* buf, int index, void* prefix) {
    snprintf(buf, ITEM_TEXT_SIZE, "%s %02d", static_cast<const char*>(prefix), index);
  }
  char footer[16];
  TextWindow w;
};
