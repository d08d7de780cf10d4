// The static main screen and the block digits of the reading.
#include "mgr/shell/main_screen.h"

#include <cstring>

#include "mgr/shell/mgr_state.h"
#include "pc/cp866.h"

namespace {

const char* const kColumnText[] = {
    " Корректировка   Выбор даты     Таблицы и графики   Инструкция"_cp,
    " параметров      необходимого   текущего файла,     пользования"_cp,
    " регистрации     суточного      выбранного файла,   цифровым"_cp,
    " и печати        файла          выбранного диапа-   регистратором"_cp,
    " частоты         частоты        зона файлов         частоты"_cp,
};
const char* const kBanner = "Цифровой регистратор частоты питающей сети  *  версия 1.43b"_cp;

constexpr uint8_t kTextAttr = 0x0F;
constexpr int kRuleRows[] = {8, 10, 21};
constexpr int kBannerRow = 23, kBannerCol = 9;

constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kSlashlessZero = 0x8E;  // capital О: a zero without slash or dot

}  // namespace

void main_screen_draw() {
  TextWindow* w = &g_mgr.mainArea;
  win_scroll_up(w, 0);
  for (int row = 0; row < 5; ++row) win_write_at(w, row, 0, kColumnText[row], kTextAttr);
  char rule[81];
  std::memset(rule, 0xCD, 80);  // ═
  rule[80] = '\0';
  for (int row : kRuleRows) win_write_at(w, row, 0, rule, kTextAttr);
  int bannerRow = kBannerRow < w->innerHeight ? kBannerRow : w->innerHeight - 1;
  win_write_at(w, bannerRow, kBannerCol, kBanner, kTextAttr);
}

void big_text(int row, int col, const char* text, const char* old, unsigned char attr) {
  const uint8_t* font = g_mgr.font8x8;
  if (!font) return;
  size_t oldLen = old ? std::strlen(old) : 0;
  for (size_t i = 0; text[i]; ++i, col += 8) {
    if (i < oldLen && old[i] == text[i]) continue;
    uint8_t code = static_cast<uint8_t>(text[i]);
    if (code == '0') code = kSlashlessZero;
    const uint8_t* glyph = font + code * 8;
    for (int r = 0; r < 8; ++r)
      for (int b = 7; b >= 0; --b)
        win_put_char(&g_mgr.mainArea, row + r, col + (7 - b), (glyph[r] >> b) & 1 ? kFullBlock : ' ', attr);
  }
}
