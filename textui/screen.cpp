// The text screen: adapter detection, cells, the hardware cursor and its shape.
#include "textui/screen.h"

#include "pc/bios.h"
#include "textui/textui_state.h"
#include "textui/window_internal.h"

namespace textui {

bool cell_on_screen(int row, int col) {
  return static_cast<unsigned>(row) <= g_tui.screen.lastRow && static_cast<unsigned>(col) <= g_tui.screen.lastColumn;
}

// Video memory is addressed at page offset + row * bytes per row + column * 2. The adapter
// class 0 retrace wait needs the CGA status port, which this platform does not model:
// every class is accessed plainly.
namespace {

uint16_t* cell_address(int row, int col) {
  const ScreenInfo& s = g_tui.screen;
  const long index = s.pageOffset / 2 + static_cast<long>(row) * (s.bytesPerRow / 2) + col;
  const long size = static_cast<long>(bios::video_rows()) * bios::video_columns();
  g_tui.screen.currentCell = static_cast<int>(index);
  if (index < 0 || index >= size) return nullptr;  // beyond the platform's video memory
  return bios::video_memory() + index;
}

}  // namespace

uint16_t vram_read(int row, int col) {
  const uint16_t* p = cell_address(row, col);
  return p ? *p : 0;
}

void vram_write(int row, int col, uint16_t cell) {
  if (uint16_t* p = cell_address(row, col)) *p = cell;
}

}  // namespace textui

using textui::cell_on_screen;

void scr_init() {
  ScreenInfo& s = g_tui.screen;
  const bios::VideoMode m = bios::video_get_mode();
  s.pageOffset = 0;
  if (m.mode == 7) {
    s.videoSegment = 0xB000;
    s.monochrome = true;
  } else {
    s.videoSegment = 0xB800;
  }
  // The regen size times the display page would be added here; the page is always 0.
  if (m.mode == 2) s.monochrome = true;
  s.columns = m.columns;
  s.lastColumn = static_cast<uint16_t>(m.columns - 1);
  s.bytesPerRow = static_cast<uint16_t>(2 * m.columns);
  if (bios::video_vga_present()) {
    s.adapterClass = 2;
  } else if (bios::video_ega_info_changed_bl()) {
    s.adapterClass = 1;
  } else {
    // No EGA or VGA BIOS: the row count stays as it was.
    if (!bios::video_crtc_answers()) s.adapterClass = 0xFF;
    return;
  }
  s.lastRow = bios::video_last_row();
  s.rows = static_cast<uint16_t>(s.lastRow + 1);
}

uint8_t scr_mono_attr(uint8_t attr) {
  if (!g_tui.screen.monochrome || attr == 0) return attr;
  if ((attr & 0x70) == 0x70) {
    const bool brightFore = (attr & 0x0F) != 0 && (attr & 0x08) != 0;
    return brightFore ? static_cast<uint8_t>(attr | 0x0F) : static_cast<uint8_t>(attr & 0xF0);
  }
  return static_cast<uint8_t>((attr & 0x8F) | 0x0F);
}

void scr_put_cell(uint8_t ch, uint8_t attr, int row, int col) {
  if (!cell_on_screen(row, col)) return;
  textui::vram_write(row, col, static_cast<uint16_t>(scr_mono_attr(attr) << 8 | ch));
}

uint16_t scr_read_cell(int row, int col) { return textui::vram_read(row, col); }

void scr_set_cursor(int row, int col) {
  bios::video_set_cursor(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
  g_tui.screen.currentCell = row * g_tui.screen.columns + col;
}

uint16_t scr_get_cursor() { return bios::video_get_cursor(); }

namespace {

void apply_cursor_shape(int mode) {
  g_tui.screen.shownMode = static_cast<int16_t>(mode);
  if (mode <= CURSOR_HIDDEN)
    bios::video_set_cursor_lines(0x0F, 0x00);
  else if (mode <= CURSOR_UNDERLINE)
    bios::video_set_cursor_lines(6, 7);
  else
    bios::video_set_cursor_lines(0, 7);
}

}  // namespace

void scr_cursor_shape(int mode, int temporary) {
  if (temporary != CURSOR_REMEMBERED) {
    apply_cursor_shape(mode);
  } else if (mode == CURSOR_AGAIN) {
    apply_cursor_shape(g_tui.screen.cursorMode);
  } else {
    apply_cursor_shape(mode);
    g_tui.screen.cursorMode = static_cast<int16_t>(mode);
  }
}

void scr_set_blink(int flag) { bios::video_set_blink(flag != 0); }
