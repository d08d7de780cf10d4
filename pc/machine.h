// Which machine the BIOS and mouse services of pc/bios.h run on.
//
// A program calls machine_start_terminal() once (tirvamgr) before its first screen
// call; tests call machine_start_scripted(). Nothing else above pc/ knows the difference.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace pc {

// Real terminal: alternate screen, raw input, mouse reporting; restored on exit,
// on SIGINT/SIGTERM/SIGHUP and after a crash. The screen has 80 columns and as many
// rows as the terminal at start (25 to 50); while the terminal is smaller than that a
// message asks for a bigger window and input still reaches the program. Returns false
// with a message on stderr when the terminal cannot be used (not a tty, no 8x8 font).
bool machine_start_terminal();
// Gives the terminal back as it was (also done at exit); machine_resume_terminal takes it again
// with a full redraw (used around running another program).
void machine_suspend_terminal();
void machine_resume_terminal();

// Scripted machine for tests: a virtual screen of rows x columns, empty key and
// mouse scripts, the virtual clock at the given time of day (ms since midnight) on
// 25 October 1997. Resets the screen, cursor, keyboard, mouse, bells and console capture.
// Keys enter the BIOS buffer while it has room; a click waits until the keys before it
// have been read. kbd_read with the script run dry returns Esc and sets exhausted().
void machine_start_scripted(int rows = 25, int columns = 80, uint32_t msSinceMidnight = 12 * 3600 * 1000);

namespace script {

// Keys, in order. A key word is scan << 8 | char.
void keys(std::initializer_list<uint16_t> words);
// Code page 866 text typed as keys (scan codes of the main block).
void type(const char* cp866Text);
// A left (0) or right (1) button press and release on a text cell.
void click(int row, int col, int button = 0);
// A pause in the script: the keys after it arrive ms later on the virtual clock.
void wait_ms(uint32_t ms);
// Runs fn when the script reaches this point (for instance to append to a file).
void call(void (*fn)(void*), void* arg);
// True once a program waited for a key after the script had run dry.
bool exhausted();

// Virtual clock. Every empty keyboard poll moves it by 1 ms, sleep_ms by its argument.
void advance_ms(uint32_t ms);
uint64_t now_ms();  // ms since the machine started
void set_time_of_day(uint32_t msSinceMidnight);
void set_date(uint16_t year, uint8_t month, uint8_t day);

// Monochrome adapter (BIOS mode 7) instead of VGA.
void set_monochrome(bool mono);
// Whether a mouse driver is there (default yes).
void set_mouse_present(bool present);

// The screen as UTF-8 text, one line per row, trailing blanks kept.
std::string screen_text();
// One row as UTF-8 text.
std::string row_text(int row);
// Text plus attributes: for each row the text, then the attribute of every cell in hex.
std::string screen_dump();
uint16_t cell(int row, int col);  // char | attr << 8
uint8_t attr_at(int row, int col);
// Everything written to DOS standard output on the text screen (bells are 07h).
std::string console_output();
int bell_count();
// Cursor row << 8 | col, and whether it is shown.
uint16_t cursor();
bool cursor_visible();

}  // namespace script
}  // namespace pc
