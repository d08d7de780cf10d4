/*
 * Builds the message for a terminal smaller than the screen the program needs, at several sizes,
 * and checks its escape sequences, its width and its wording.
 */
#include "pc/term/too_small.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Columns written after each cursor move, counting UTF-8 characters.
int widest_line(const std::string& out) {
  // -1 means no cursor move yet; text before the first one is not counted.
  int widest = 0, cur = -1;
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    // '[' lies within the range of final bytes, so it is excluded; otherwise ESC[2J would end at
    // its bracket and "2J" would count as text.
    if (c == 0x1b) {
      while (i < out.size() && !(out[i] >= '@' && out[i] <= '~' && out[i] != '[')) ++i;
      if (out[i] == 'H') cur = 0;
      continue;
    }
    if (cur >= 0 && (c & 0xC0) != 0x80) widest = std::max(widest, ++cur);
  }
  return widest;
}

TEST(TooSmallMessage, NamesBothSizesAndFitsTheTerminal) {
  struct {
    int rows, cols;
  } sizes[] = {{20, 70}, {24, 80}, {10, 30}, {3, 12}, {1, 1}};
  for (const auto& s : sizes) {
    std::string out;
    pc::term::append_too_small_message(s.rows, s.cols, 25, 80, &out);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
    EXPECT_LE(widest_line(out), s.cols) << s.rows << "x" << s.cols;
    // Narrower terminals need not get the full wording.
    if (s.cols >= 70) {
      EXPECT_NE(out.find("80 × 25"), std::string::npos);
      EXPECT_NE(out.find(std::to_string(s.cols) + " × " + std::to_string(s.rows)), std::string::npos);
    }
  }
}

}  // namespace
