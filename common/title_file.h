// name.txt beside the programs: the installation's title, shown by the graph program
// and on drawings.
#pragma once

constexpr int TITLE_MAX = 40;

// Title text from the bytes of name.txt read in text mode: carriage returns dropped,
// Ctrl-Z ends the text, at most 40 bytes, and only its first line. A line saved in UTF-8
// (with or without a byte-order mark) is taken as such and turned into code page 866.
void title_from_bytes(const char* bytes, int n, char title[TITLE_MAX + 1]);
// Reads the title file; empty when it does not open or holds nothing.
void read_title(const char* path, char title[TITLE_MAX + 1]);
