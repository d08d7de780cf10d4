// The small window that offers to switch recording on or off.
#include <cstdio>

#include "mgr/resident/resident.h"
#include "pc/cp866.h"
#include "textui/pick_list.h"
#include "textui/screen.h"

namespace {

const char* const ITEMS[] = {"  Включить регистратор"_cp, "  Отключить регистратор"_cp};
// The start-up title ends in a bell: the recorder is off and the operator should hear it.
const char* const TITLES[] = {" Внимание! При выходе: "_cp, " Регистратор отключен !\x07 "_cp};

void item_text(char* buf, int index, void*) { std::snprintf(buf, ITEM_TEXT_SIZE, "%s", ITEMS[index]); }

}  // namespace

int recorder_prompt(int variant) {
  TextWindow w;
  if (win_init(&w, {.wantSave = true,
                    .height = 4,
                    .width = 40,
                    .attr = 0x5F,
                    .frameStyle = FRAME_DOUBLE,
                    .frameAttr = 0x5F,
                    .title = TITLES[variant ? 1 : 0],
                    .titleAttr = 0x5F,
                    .footer = "<Esc - отменить>"_cp,
                    .footerAttr = 0x70}) != 0)
    return 0;
  win_open(&w, 5, 20);
  int answer = pick_list(&w, nullptr, 2, 0x5F, 0, item_text, nullptr, "\x1B", nullptr);
  win_close(&w);
  return answer;
}
