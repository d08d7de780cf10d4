// Keyboard, mouse and the calibrated delay.
#pragma once

#include <cstdint>

struct TextWindow;

// BIOS key words (scan << 8 | character).
enum : uint16_t {
  KEY_ESC = 0x011B,
  KEY_ENTER = 0x1C0D,
  KEY_BACKSPACE = 0x0E08,
  KEY_TAB = 0x0F09,
  KEY_SHIFT_TAB = 0x0F00,
  KEY_F1 = 0x3B00,
  KEY_F2 = 0x3C00,
  KEY_F3 = 0x3D00,
  KEY_F4 = 0x3E00,
  KEY_ALT_X = 0x2D00,
  KEY_HOME = 0x4700,
  KEY_UP = 0x4800,
  KEY_PGUP = 0x4900,
  KEY_LEFT = 0x4B00,
  KEY_RIGHT = 0x4D00,
  KEY_END = 0x4F00,
  KEY_DOWN = 0x5000,
  KEY_PGDN = 0x5100,
  KEY_INS = 0x5200,
  KEY_DEL = 0x5300,
  KEY_CTRL_LEFT = 0x7300,
  KEY_CTRL_RIGHT = 0x7400,
  KEY_CTRL_END = 0x7500,
  KEY_CTRL_PGDN = 0x7600,
  KEY_CTRL_HOME = 0x7700,
  KEY_CTRL_PGUP = 0x8400,
};
// Scan codes as they appear in exit-scan-code lists.
enum : uint8_t {
  SCAN_F1 = 0x3B,
  SCAN_F2 = 0x3C,
  SCAN_F3 = 0x3D,
  SCAN_F4 = 0x3E,
  SCAN_HOME = 0x47,
  SCAN_UP = 0x48,
  SCAN_PGUP = 0x49,
  SCAN_LEFT = 0x4B,
  SCAN_RIGHT = 0x4D,
  SCAN_END = 0x4F,
  SCAN_DOWN = 0x50,
  SCAN_PGDN = 0x51,
  SCAN_INS = 0x52,
  SCAN_DEL = 0x53,
  SCAN_SHIFT_TAB = 0x0F,
  SCAN_CTRL_PGUP = 0x84,
  SCAN_CTRL_LEFT = 0x73,
  SCAN_CTRL_RIGHT = 0x74,
  SCAN_CTRL_END = 0x75,
  SCAN_CTRL_PGDN = 0x76,
  SCAN_CTRL_HOME = 0x77,
};

// Dialog results besides the normal ones (>= 0).
constexpr int RESULT_CLICK_OUTSIDE = -512;  // FE00h
constexpr int RESULT_NO_WINDOW = -2;        // the dialog's window could not be allocated
inline constexpr int exit_char_result(int i) { return -(i + 1); }
inline constexpr int exit_scan_result(int i) { return -(256 + i); }

struct Hotspot {
  uint16_t row, col, height, width;  // height/width 0 count as 1
};

struct MouseState {
  int present = 0;  // 0 untested, 1 found, -1 absent
  int buttons = 2;
  int visible = 0;
  int shown = 0;
  int clickPending = 0;
  int clickRow = 0, clickCol = 0;
  int clickButton = 0;
  int clickOuterRow = 0, clickOuterCol = 0;
  int clickInnerRow = 0, clickInnerCol = 0;
};

struct KeyboardState {
  void (*helpHook)() = nullptr;  // help_hook
  uint8_t helpBusy = 0;
  uint32_t loopsPerMs = 0;
};

uint16_t kbd_read();
uint16_t kbd_peek();
// mouse_control commands, and its one failure.
constexpr int MOUSE_INIT = 0;           // once at start
constexpr int MOUSE_POLL = 1;           // a button released since the last poll becomes the pending click
constexpr int MOUSE_OFF = -1;           // pointer off for good, at the end
constexpr int MOUSE_HIDE = -2;          // pointer off the screen while drawing
constexpr int MOUSE_SHOW = -3;          // and back, as it was meant to be
constexpr int MOUSE_FORGET_CLICK = -4;  // the pending click is gone
constexpr int MOUSE_NO_DRIVER = -1;     // MOUSE_INIT found no driver

// mouse_hit modes: poll first or not, forget the click afterwards or leave it pending.
constexpr int HIT_TEST_FORGET = 0;
constexpr int HIT_TEST_KEEP = 1;
constexpr int HIT_POLL_FORGET = 2;
constexpr int HIT_POLL_KEEP = 3;
// mouse_hit results besides the index (>= 0) of the hotspot clicked.
constexpr int HIT_NO_CLICK = -1;
constexpr int HIT_OUTSIDE = -2;  // outside the window's outer rectangle
constexpr int HIT_INSIDE = -3;   // inside, on no hotspot (or none given)
constexpr int HIT_FRAME = -4;    // on the frame of a framed window

int mouse_control(int command);
int mouse_hit(int mode, TextWindow* w, const Hotspot* hotspots, int count);
// The row of the click that the last mouse_hit found in the window, from the inner top
// (on the frame, where mouse_hit gives HIT_FRAME, from the outer top).
int mouse_click_row();
void delay_ms(uint32_t n);
