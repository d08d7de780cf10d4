// Keys through the BIOS with the F1 help hook, and the calibrated delay.
#include "pc/bios.h"
#include "textui/input.h"
#include "textui/textui_state.h"

namespace {

bool help_available(uint16_t key) { return key == KEY_F1 && g_tui.kbd.helpHook && !g_tui.kbd.helpBusy; }

void run_help() {
  g_tui.kbd.helpBusy = 1;
  g_tui.kbd.helpHook();
  g_tui.kbd.helpBusy = 0;
}

}  // namespace

uint16_t kbd_read() {
  for (;;) {
    const uint16_t key = bios::kbd_read();
    if (!help_available(key)) return key;
    run_help();
  }
}

uint16_t kbd_peek() {
  for (;;) {
    if (!bios::kbd_char_ready()) return 0;
    uint16_t key = 0;
    if (!bios::kbd_peek(&key)) return 0;
    if (!help_available(key)) return key;
    bios::kbd_read();  // the F1 is taken out before the help runs
    run_help();
  }
}

// The delay waits on the platform's timer; the first call still measures the tick rate
// over three ticks and does not wait otherwise, as the busy loop it replaces did.
void delay_ms(uint32_t n) {
  uint32_t& loops = g_tui.kbd.loopsPerMs;
  if (n != 0 && loops != 0) {
    if (n * loops == 0) return;  // the pass count wrapped to 0
    bios::sleep_ms(n);
    return;
  }
  constexpr uint32_t PASS_LIMIT = 100000;  // a tick counter that never moves stops the count
  uint32_t seen = bios::ticks();
  for (uint32_t i = 0; i < PASS_LIMIT && bios::ticks() == seen; ++i) bios::sleep_ms(1);
  uint32_t sum = 0;
  for (int tick = 0; tick < 3; ++tick) {
    seen = bios::ticks();
    for (uint32_t i = 0; i < PASS_LIMIT && bios::ticks() == seen; ++i) {
      bios::sleep_ms(1);
      ++sum;
    }
  }
  loops = sum / 163;
  if (loops == 0) loops = 1;
}
