// A small program on the real terminal for the end-to-end check and the idle and
// key-latency measurements: it polls the keyboard and the mouse like the service
// program's idle loop and shows what it receives.
//
//   bench_term_probe          draw a test picture, show every key and click; Esc ends;
//                             F3 hands the terminal to a shell command until Enter
//   bench_term_probe --idle   poll the keyboard only, draw nothing after the first frame; Esc ends
//   bench_term_probe --crash  draw, then crash on the first key (restore check)
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "pc/bios.h"
#include "pc/cp866.h"
#include "pc/machine.h"

namespace {

void put_text(int row, int col, const char* cp866Text, uint8_t attr) {
  uint16_t* vm = bios::video_memory();
  const int cols = bios::video_columns();
  for (; *cp866Text && col < cols; ++cp866Text, ++col)
    vm[row * cols + col] = static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(*cp866Text));
}

void draw_picture() {
  bios::video_scroll(true, 0, 0x1F, 0, 0, static_cast<uint8_t>(bios::video_rows() - 1), 79);
  put_text(0, 0, "  Проба терминала ╔═╗ ░▒▓█ ☺♥ "_cp, 0x70);
  put_text(2, 2, "Клавиша:"_cp, 0x1E);
  put_text(3, 2, "Мышь:"_cp, 0x1E);
  put_text(4, 2, "Счёт:"_cp, 0x1E);
  for (int i = 0; i < 16; ++i) put_text(6, 2 + 3 * i, "██"_cp, static_cast<uint8_t>(0x10 | i));
  bios::video_set_cursor(2, 12);
}

// What launching another program does: the terminal as it was before, then ours again.
void run_outside() {
  pc::machine_suspend_terminal();
  char sh[] = "/bin/sh", c[] = "-c", cmd[] = "echo OUTSIDE; read line";
  char* argv[] = {sh, c, cmd, nullptr};
  pid_t pid;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
  pc::machine_resume_terminal();
}

}  // namespace

int main(int argc, char** argv) {
  const bool idle = argc > 1 && std::strcmp(argv[1], "--idle") == 0;
  const bool crash = argc > 1 && std::strcmp(argv[1], "--crash") == 0;
  if (!pc::machine_start_terminal()) return 1;
  bios::video_set_blink(true);
  draw_picture();
  int mouseButtons = 0;
  const bool mouse = mouse::reset(&mouseButtons) == -1;
  if (mouse) mouse::show();
  unsigned count = 0;
  for (;;) {
    uint16_t key = 0;
    if (bios::kbd_peek(&key)) {
      key = bios::kbd_read();
      if (crash) {
        // A real fault: a store to a page that may not be written.
        void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
      }
      if (key == 0x011B) break;
      if (idle) continue;
      ++count;
      char line[64];
      std::snprintf(line, sizeof line, "%04X  #%u   ", key, count);
      put_text(2, 12, line, 0x1F);
      std::snprintf(line, sizeof line, "%u   ", count);
      put_text(4, 12, line, 0x1F);
      if (key == 0x0107 || (key & 0xFF) == 0x07) bios::video_write_stdout_char(7);
      if (key == 0x3D00) run_outside();
      continue;
    }
    int x, y;
    if (mouse && !idle) {
      for (int b = 0; b < 2; ++b) {
        if (mouse::releases(b, &x, &y) > 0) {
          char line[64];
          std::snprintf(line, sizeof line, "%s %d %d   ", b == 0 ? "left" : "right", y / 8, x / 8);
          put_text(3, 12, line, 0x1F);
        }
      }
    }
  }
  return 0;
}
