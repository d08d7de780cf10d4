/*
 * Shows HELP.TXT over the graph and waits for Esc. show_help() opens the file and pulls lines
 * through read_text_line(), which takes its characters from a 512-byte buffer refilled by
 * next_char(). The graph is not restored here: the caller redraws it when show_help() returns
 * true.
 */
#include "graph/help_screen.h"

#include <cstdio>

#include "graph/graph_state.h"
#include "pc/dos.h"

using namespace gfx;

namespace {

constexpr int HELP_LINE_CHARS = 79;
constexpr uint8_t CTRL_Z = 0x1A;

// Next byte of the file in text mode, or -1 at its end.
int next_char(TextLineReader* r) {
  for (;;) {
    if (r->ended) return -1;
    if (r->head == r->valid) {
      int32_t got = dos::dos_read(r->handle, r->buf, sizeof r->buf);
      // A read error ends the text just as the end of the file does.
      if (got <= 0) {
        r->ended = true;
        return -1;
      }
      r->head = 0;
      r->valid = got;
    }
    auto c = uint8_t(r->buf[r->head++]);
    if (c == CTRL_Z) {
      r->ended = true;
      return -1;
    }
    if (c != '\r') return c;
  }
}

int open_help() {
  int h = dos::dos_open("HELP.TXT", dos::OPEN_READ);
  if (h >= 0) return h;
  // Not in the current directory: the copy installed beside the program.
  if (!g_graph.helpBesideProgram[0]) return -1;
  return dos::dos_open(g_graph.helpBesideProgram, dos::OPEN_READ);
}

}  // namespace

// A line of exactly maxChars characters leaves its line feed for the next call, which then returns
// an empty line. out needs room for maxChars + 1 bytes.
bool read_text_line(TextLineReader* r, char* out, int maxChars) {
  int n = 0, c = 0;
  while (n < maxChars && (c = next_char(r)) >= 0) {
    out[n++] = char(c);
    if (c == '\n') break;
  }
  out[n] = '\0';
  if (n == 0 && c < 0) return false;
  if (n > 0 && out[n - 1] == '\n') out[--n] = '\0';
  return true;
}

bool show_help() {
  TextLineReader r;
  r.handle = open_help();
  // Checked before the screen is touched, so a missing file leaves the graph as it was.
  if (r.handle < 0) return false;
  set_viewport(0, 0, WIDTH - 1, HEIGHT - 1, false);
  clear_viewport();
  set_text_style(HORIZ_DIR, 1);
  set_text_justify(LEFT_TEXT, TOP_TEXT);
  set_color(WHITE);
  char line[HELP_LINE_CHARS + 1];
  for (int y = 0; y < HEIGHT; y += 8) {
    if (!read_text_line(&r, line, HELP_LINE_CHARS)) break;
    out_text_xy(0, y, line);
  }
  dos::dos_close(r.handle);
  for (;;) {
    uint8_t c = gfx_read_key();
    if (c == 0 || c == 0xE0) {
      gfx_read_key();  // the scan code of an extended key is not a character
      continue;
    }
    if (c == CHAR_ESC) break;
  }
  set_viewport(0, 0, WIDTH - 1, HEIGHT - 1, true);
  return true;
}
