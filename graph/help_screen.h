// The help screen: HELP.TXT on the graphics screen until Esc.
#pragma once

// Reads a text-mode line (CR dropped, Ctrl-Z ends the file) of at most maxChars
// characters from a DOS handle; a longer line continues at the next call. The final
// line feed is removed. Returns false at the end of the file.
struct TextLineReader {
  int handle = -1;
  char buf[512] = {};
  int head = 0, valid = 0;
  bool ended = false;
};
bool read_text_line(TextLineReader* r, char* out, int maxChars);

// Key F1. Returns false when no help file opened (the key then does nothing).
bool show_help();
