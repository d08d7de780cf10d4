// The operator instructions: instreg.txt from the program folder in a full-screen viewer.
#include "textui/instructions_window.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "pc/cp866.h"
#include "pc/dos.h"
#include "textui/help_window.h"
#include "textui/list_view.h"
#include "textui/screen.h"
#include "textui/textui_state.h"

namespace {

constexpr int LINE_WIDTH = 78;  // the inner width of an 80-column screen
// The length is a 16-bit word: a longer file is shown up to that many bytes.
constexpr int64_t MAX_TEXT = 0xFFFF;

// The line starts of the loaded file.
struct Lines {
  char** starts;
  int count;
};

void instruction_line(char* buf, int index, void* context) {
  const Lines& lines = *static_cast<const Lines*>(context);
  if (index < 0 || index >= lines.count) {
    buf[0] = '\0';
    return;
  }
  strncpy(buf, lines.starts[index], LINE_WIDTH);
  buf[LINE_WIDTH] = '\0';
}

// Blanks NUL and CR, ends lines at LF; stops at the length or the first Ctrl+Z. Returns the
// number of complete lines.
int split_lines(char* text, int length) {
  int lines = 0;
  for (int i = 0; i < length && text[i] != '\x1A'; ++i) {
    if (text[i] == '\0' || text[i] == '\r') {
      text[i] = ' ';
    } else if (text[i] == '\n') {
      text[i] = '\0';
      ++lines;
    }
  }
  return lines;
}

// Shows the loaded text; the top line is remembered for the next opening.
void show(TextWindow* w, char* text, int length) {
  const int lines = split_lines(text, length);
  char** table = new (std::nothrow) char*[lines > 0 ? lines : 1];
  if (!table) return;
  char* p = text;
  for (int i = 0; i < lines; ++i) {
    table[i] = p;
    p += strlen(p) + 1;
  }
  Lines shown = {table, lines};
  int top = g_tui.instructionsTop;
  list_view(w, w, lines, 0x0F, &top, g_tui.instructionsTop, instruction_line, &shown, "\x1B\r", nullptr);
  g_tui.instructionsTop = static_cast<uint16_t>(top);
  delete[] table;
}

}  // namespace

void instructions_set_folder(const char* dir) { std::snprintf(g_tui.programDir, sizeof g_tui.programDir, "%s", dir); }

void instructions_window() {
  help_set_page(nullptr);
  scr_init();
  char footer[32];  // list_arrows writes the marks into it
  strcpy(footer, "   <Esc - выход>"_cp);
  TextWindow w;
  if (win_init(&w, {.wantSave = true,
                    .height = g_tui.screen.rows,
                    .width = g_tui.screen.columns,
                    .attr = 0x10,
                    .frameStyle = FRAME_SINGLE,
                    .frameAttr = 0x1F,
                    .title = " Инструкция оператору "_cp,
                    .titleAttr = 0x1F,
                    .footer = footer,
                    .footerAttr = 0x1F}) != 0)
    return;
  win_open(&w, 0, 0);
  const std::string path = std::string(g_tui.programDir) + "instreg.txt";
  const int file = dos::dos_open(path.c_str(), dos::OPEN_READ);
  if (file >= 0) {
    int64_t length = dos::dos_file_length(file);
    if (length > MAX_TEXT) length = MAX_TEXT;
    char* text = length >= 0 ? new (std::nothrow) char[length + 1] : nullptr;
    if (text) {
      const int32_t got = dos::dos_read(file, text, static_cast<uint32_t>(length));
      dos::dos_close(file);
      const int n = got > 0 ? got : 0;
      text[n] = '\0';
      show(&w, text, n);
      delete[] text;
    } else {
      dos::dos_close(file);
    }
  }
  win_close(&w);
}
