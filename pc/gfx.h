// The 640 x 480 sixteen-colour graphics screen of the graph program, in place of
// the BGI library with its EGA/VGA driver: a framebuffer of palette indices with
// the drawing operations the program uses, shown in a window or kept off screen
// (headless export), and the keyboard of that window.
//
// Coordinates are pixels, x to the right, y downwards, relative to the viewport.
// Nothing here allocates after gfx_open: the framebuffer and the key queue are static.
#pragma once

#include <cstdint>

namespace gfx {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

// The standard sixteen-colour palette.
enum Colour : uint8_t {
  BLACK = 0,
  BLUE,
  GREEN,
  CYAN,
  RED,
  MAGENTA,
  BROWN,
  LIGHTGRAY,
  DARKGRAY,
  LIGHTBLUE,
  LIGHTGREEN,
  LIGHTCYAN,
  LIGHTRED,
  LIGHTMAGENTA,
  YELLOW,
  WHITE
};
struct Rgb {
  uint8_t r, g, b;
};
const Rgb& palette_rgb(uint8_t colour);

// ---- Screen --------------------------------------------------------------------
enum : int { GFX_OK = 0, GFX_ERROR = -1 };
// Opens the window (titled, scaled by a whole factor that fits the desktop). GFX_ERROR
// when there is no display. Resets the drawing state and clears the screen.
int gfx_open_window(const char* title);
// The same screen without a window (headless export, tests).
int gfx_open_offscreen();
void gfx_close();
bool gfx_has_window();
// Shows what was drawn since the last call (cheap when nothing changed).
void gfx_present();
// For long computations: at most every few tens of milliseconds shows the screen and
// moves window events into the key queue, so nothing is lost and the window stays alive.
void gfx_service();

// ---- Drawing state (as BGI keeps it) -------------------------------------------
void set_color(uint8_t colour);
enum WriteMode : uint8_t { COPY_PUT = 0, XOR_PUT = 1 };
void set_write_mode(WriteMode mode);  // lines only: XOR_PUT inverts with the colour
void set_fill_color(uint8_t colour);  // solid fill for bar and fill_poly

// Viewport: origin and, with clip, the limit of all drawing.
void set_viewport(int left, int top, int right, int bottom, bool clip);
void clear_viewport();  // fills the viewport black, pen to (0, 0)
void clear_device();    // whole screen black, viewport reset

// ---- Pixels and lines -----------------------------------------------------------
void put_pixel(int x, int y, uint8_t colour);
uint8_t get_pixel(int x, int y);            // 0 outside the screen
void line(int x1, int y1, int x2, int y2);  // both ends included, current colour
void move_to(int x, int y);
void line_to(int x, int y);  // line from the pen, pen moves
int get_x();
int get_y();

// ---- Filled shapes ----------------------------------------------------------------
void bar(int left, int top, int right, int bottom);  // fill only, no outline
struct Point {
  int x, y;
};
void fill_poly(int count, const Point* points);  // filled, outlined in the current colour

// ---- Saved rectangles -------------------------------------------------------------
// Bytes a saved rectangle takes (4 bytes of size + one byte per pixel).
uint32_t image_size(int left, int top, int right, int bottom);
void get_image(int left, int top, int right, int bottom, uint8_t* buf);
void put_image(int left, int top, const uint8_t* buf);

// ---- Text in the 8 x 8 font ---------------------------------------------------------
enum HorizJustify : uint8_t { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2 };
enum VertJustify : uint8_t { BOTTOM_TEXT = 0, VCENTER_TEXT = 1, TOP_TEXT = 2 };
enum Direction : uint8_t { HORIZ_DIR = 0, VERT_DIR = 1 };
void set_text_justify(HorizJustify h, VertJustify v);
// size 1: 8 x 8 cells, 2: 16 x 16. Vertical text reads upward.
void set_text_style(Direction direction, int size);
// Code page 866 text, NUL-terminated, every byte a glyph.
void out_text_xy(int x, int y, const char* text);
int text_width(const char* text);   // along the writing direction
int text_height(const char* text);  // across it

// ---- Keyboard of the window ---------------------------------------------------------
// Keys come as the DOS console gives them: a character, or 0 (or E0h) and then the scan code.
bool gfx_key_ready();
// Waits for the next byte. Without a window an empty queue reads as Esc, so a scripted
// run always ends.
uint8_t gfx_read_key();
constexpr uint8_t CHAR_ESC = 0x1B;  // what gfx_read_key gives for Esc
// Puts a BIOS key word (scan << 8 | character) at the end of the queue; false when full.
bool gfx_queue_key(uint16_t word);

// ---- Files ---------------------------------------------------------------------------
// Writes the screen as an indexed PNG (host path). GFX_OK or GFX_ERROR.
int gfx_save_png(const char* hostPath);
// The framebuffer, row by row (for export and tests).
const uint8_t* gfx_pixels();

}  // namespace gfx
