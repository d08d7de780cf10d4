// The static main screen and the block digits of the reading.
#include "mgr/shell/main_screen.h"

#include <cstring>

#include "mgr/shell/mgr_state.h"
#include "pc/cp866.h"

namespace {

// One string per screen row; main_screen_draw writes exactly five, so a row added here also needs
// its loop bound raised.
const char* const COLUMN_TEXT[] = {
    " Корректировка   Выбор даты     Таблицы и графики   Инструкция"_cp,
    " параметров      необходимого   текущего файла,     пользования"_cp,
    " регистрации     суточного      выбранного файла,   цифровым"_cp,
    " и печати        файла          выбранного диапа-   регистратором"_cp,
    " частоты         частоты        зона файлов         частоты"_cp,
};
const char* const BANNER = "Цифровой регистратор частоты питающей сети  *  версия 1.43b"_cp;

constexpr uint8_t TEXT_ATTR = 0x0F;
// Rows 8 and 10 enclose the clock line on row 9; rows 10 and 21 enclose the large reading on rows
// 12 to 19.
constexpr int RULE_ROWS[] = {8, 10, 21};
constexpr int BANNER_ROW = 23, BANNER_COL = 9;

constexpr uint8_t FULL_BLOCK = 0xDB;
constexpr uint8_t SLASHLESS_ZERO = 0x8E;  // capital О: a zero without slash or dot

}  // namespace

void main_screen_draw() {
  TextWindow* w = &g_mgr.mainArea;
  win_scroll_up(w, 0);
  for (int row = 0; row < 5; ++row) win_write_at(w, row, 0, COLUMN_TEXT[row], TEXT_ATTR);
  char rule[81];
  std::memset(rule, 0xCD, 80);  // ═
  rule[80] = '\0';
  for (int row : RULE_ROWS) win_write_at(w, row, 0, rule, TEXT_ATTR);
  // A main area 23 rows high has rows 0 to 22, so the banner moves up from 23 to 22, still below
  // the last rule at 21.
  int bannerRow = BANNER_ROW < w->innerHeight ? BANNER_ROW : w->innerHeight - 1;
  win_write_at(w, bannerRow, BANNER_COL, BANNER, TEXT_ATTR);
}

void big_text(int row, int col, const char* text, const char* old, unsigned char attr) {
  const uint8_t* font = g_mgr.font8x8;
  if (!font) return;
  size_t oldLen = old ? std::strlen(old) : 0;
  for (size_t i = 0; text[i]; ++i, col += 8) {
    // This holds only if old was drawn from the same col; the loop still advances 8 columns for a
    // skipped character, so later ones keep their place.
    if (i < oldLen && old[i] == text[i]) continue;
    uint8_t code = static_cast<uint8_t>(text[i]);
    if (code == '0') code = SLASHLESS_ZERO;
    // A glyph is 8 bytes, top row first, high bit leftmost: '5' (0x35) starts at byte 424, and a
    // row byte of 0x18 fills columns 3 and 4 of its cell.
    const uint8_t* glyph = font + code * 8;
    for (int r = 0; r < 8; ++r)
      for (int b = 7; b >= 0; --b)
        win_put_char(&g_mgr.mainArea, row + r, col + (7 - b), (glyph[r] >> b) & 1 ? FULL_BLOCK : ' ', attr);
  }
}
