// PC BIOS services (INT 10h video, INT 16h keyboard, INT 1Ah / 0040:006C ticks,
// INT 17h printer) and the mouse driver (INT 33h), as the programs call them.
// What is behind them (a real terminal or a scripted machine for tests) is chosen
// in pc/machine.h; code above this layer never knows which.
#pragma once

#include <cstdint>

namespace bios {

// ---- Video (INT 10h) and text video memory ----------------------------------
struct VideoMode {
  uint8_t mode;     // AL of 0Fh: 3 colour text, 7 monochrome text
  uint8_t columns;  // AH
  uint8_t page;     // BH
};
VideoMode video_get_mode();                       // AH=0Fh
bool video_vga_present();                         // AX=1A00h answered AL=1Ah
bool video_ega_info_changed_bl();                 // AH=12h BL=10h: BL came back changed
bool video_crtc_answers();                        // colour CRT controller register 0Fh can be written and read
uint8_t video_last_row();                         // AX=1130h BH=0: DL
const uint8_t* video_font8x8();                   // AX=1130h BH=03h: 256 glyphs x 8 rows, MSB leftmost
uint16_t video_regen_size();                      // word at 0040:004C
void video_set_cursor(uint8_t row, uint8_t col);  // AH=02h
uint16_t video_get_cursor();                      // AH=03h: row << 8 | col
void video_set_cursor_lines(uint8_t start,
                            uint8_t end);  // AH=01h (start 0Fh/end 00h... hidden when start & 20h or start > end)
// AH=06h (up) / 07h (down): n lines (0 clears), fill attribute, inclusive rectangle.
void video_scroll(bool up, uint8_t n, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
void video_set_blink(bool blink);  // AX=1003h
// Text video memory: rows x columns cells, character in the low byte, attribute in the high.
// Writes through this pointer appear on the display at the next frame.
uint16_t* video_memory();
int video_rows();
int video_columns();
void video_write_stdout_char(uint8_t c);  // INT 21h AH=02h on the text screen: 07h beeps

// ---- Keyboard (INT 16h, INT 21h AH=0Bh, BIOS buffer 0040:001A/001C) ---------
// Key words: scan code << 8 | character.
bool kbd_char_ready();         // INT 21h AH=0Bh (AL != 0)
bool kbd_peek(uint16_t* key);  // AH=01h: true with the first waiting key, not removed
uint16_t kbd_read();           // AH=00h: waits for a key
// The BIOS buffer as esc_pending sees it.
bool kbd_buffer_empty();      // head == tail
uint16_t kbd_buffer_first();  // word at head (valid when not empty)
void kbd_buffer_flush();      // head = tail
// The next poll of an empty keyboard may wait for input until this moment of the host
// clock (pc::clock_host_ms): a program that knows its screen changes no sooner says so.
// Once; a moment past, or far off, leaves the usual wait.
void kbd_idle_until(uint64_t hostMs);

// ---- Ticks (0040:006C) ------------------------------------------------------
// Ticks since local midnight, 1193180/65536 per second, 0 again at midnight.
uint32_t ticks();
// Sleeps about ms milliseconds (while the display and input keep being served).
void sleep_ms(uint32_t ms);

// ---- Printer (INT 17h) ------------------------------------------------------
enum : uint8_t {
  PRN_TIMEOUT = 0x01,
  PRN_IO_ERROR = 0x08,
  PRN_SELECTED = 0x10,
  PRN_PAPER_OUT = 0x20,
  PRN_ACK = 0x40,
  PRN_NOT_BUSY = 0x80
};
uint8_t printer_init(uint16_t port);                // AH=01h -> status (AH)
uint8_t printer_putc(uint16_t port, uint8_t byte);  // AH=00h -> status (AH)

}  // namespace bios

namespace mouse {
// ---- Mouse driver (INT 33h) -------------------------------------------------
// Positions are virtual pixels: 8 per text cell, as the driver gives them in text modes.
int reset(int* buttons);                      // AX=0000h -> -1 (FFFFh) when a driver is there, else 0
void show();                                  // AX=0001h
void hide();                                  // AX=0002h
void position(int* buttons, int* x, int* y);  // AX=0003h
void set_position(int x, int y);              // AX=0004h
int releases(int button, int* x, int* y);     // AX=0006h: count since the last call
void set_x_range(int min, int max);           // AX=0007h
void set_y_range(int min, int max);           // AX=0008h
}  // namespace mouse
