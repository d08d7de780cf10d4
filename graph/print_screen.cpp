/*
 * Prints the graph screen as 80 groups of three overprinted bit images. The bottom rows are
 * captured first, because the wait message then replaces the status text there; the remaining rows
 * are read from the screen while each group is built. The order is therefore capture, message,
 * printer check, then one build and send per group.
 */
#include "graph/print_screen.h"

#include <cstdio>
#include <cstring>

#include "graph/cursors.h"
#include "graph/graph_state.h"
#include "pc/bios.h"
#include "pc/cp866.h"
#include "pc/dos.h"

using namespace gfx;

namespace {

constexpr uint16_t LPT1 = 0;
constexpr uint8_t LINE_SPACING[] = {0x1B, 0x33, 0x18};     // ESC 3 24: 8 dots per line feed
// The last two bytes are the column count, low byte first: 0xE0 + 1 * 256 = 480. It must equal
// PRINT_DOTS, or the printer takes dots for commands.
constexpr uint8_t BIT_IMAGE[] = {0x1B, 0x4B, 0xE0, 0x01};  // ESC K, 480 columns
constexpr uint8_t CARRIAGE_RETURN = 0x0D, LINE_FEED = 0x0A, FORM_FEED = 0x0C;
constexpr uint8_t RESET[] = {0x1B, 0x40};

struct PrintBuffers {
  uint8_t band[PRINT_GROUPS][STATUS_BAND_ROWS];
  uint8_t lines[3][PRINT_DOTS];
};
PrintBuffers g_print;

}  // namespace

void capture_status_band(uint8_t band[PRINT_GROUPS][STATUS_BAND_ROWS]) {
  for (int g = 0; g < PRINT_GROUPS; ++g)
    for (int y = HEIGHT; y > HEIGHT - STATUS_BAND_ROWS; --y) {
      uint8_t b = 0;
      for (int k = 0; k < 8; ++k)
        if (get_pixel(8 * g + k, y) != BLACK) b |= uint8_t(0x80 >> k);  // row 480 reads black
      band[g][HEIGHT - y] = b;
    }
}

// Dot i stands for row HEIGHT - y. The captured band fills dots 0..11 and the loop continues from
// dot 12, so the wait message never reaches the paper.
void build_dot_lines(int group, const uint8_t band[STATUS_BAND_ROWS], uint8_t lines[3][PRINT_DOTS]) {
  std::memset(lines, 0, 3 * PRINT_DOTS);
  std::memcpy(lines[0], band, STATUS_BAND_ROWS);
  const int x0 = 8 * group;
  for (int y = HEIGHT - STATUS_BAND_ROWS; y >= 1; --y) {
    int i = HEIGHT - y;
    for (int k = 0; k < 8; ++k) {
      uint8_t c = get_pixel(x0 + k, y), bit = uint8_t(0x80 >> k);
      if (c != BLACK) lines[0][i] |= bit;
      if (c == LIGHTMAGENTA) lines[1][i] |= bit;
      if (c == YELLOW || c == GREEN) {
        lines[2][i] |= bit;
        // The leftmost trace pixel of a group also goes into the second image, so it is struck in
        // all three.
        if (k == 0) lines[1][i] |= bit;
      }
    }
  }
}

// Getting the status initialises the printer, so this has to come before the line spacing is sent.
bool printer_paper_out() { return bios::printer_init(LPT1) & bios::PRN_PAPER_OUT; }

void printer_send(const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) bios::printer_putc(LPT1, bytes[i]);
}

void print_screen() {
  // The spooler lists the job by the graph's first day, e.g. "График частоты 31.12.2026".
  const DateTime& d = g_graph.view.start;
  char title[48];
  std::snprintf(title, sizeof title, "График частоты %02u.%02u.%04u", unsigned(d.day), unsigned(d.month),
                unsigned(d.year));
  dos::dos_print_title(title);
  capture_status_band(g_print.band);
  set_status_text("Ждите. Идет Печать"_cp);
  gfx_present();
  if (printer_paper_out()) {
    set_status_text(STATUS_HINT);
    return;
  }
  printer_send(LINE_SPACING, sizeof LINE_SPACING);
  for (int g = 0; g < PRINT_GROUPS; ++g) {
    build_dot_lines(g, g_print.band[g], g_print.lines);
    for (const uint8_t* dots : g_print.lines) {
      printer_send(BIT_IMAGE, sizeof BIT_IMAGE);
      printer_send(dots, PRINT_DOTS);
      // Only the carriage returns between images keep the paper still and let the three overprint;
      // the line feed follows the third.
      printer_send(&CARRIAGE_RETURN, 1);
    }
    printer_send(&LINE_FEED, 1);
    gfx_service();
  }
  printer_send(&FORM_FEED, 1);
  printer_send(RESET, sizeof RESET);
  set_status_text(STATUS_HINT);
}
