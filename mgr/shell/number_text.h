// Numbers as the operator types and reads them, whatever the host's locale says about
// the decimal point.
#pragma once

#include <cstdint>

// printf's "%.<decimals>f" of v followed by suffix; returns the length.
int format_fixed(char* out, int size, double v, int decimals, const char* suffix = "");
// The value of a decimal fraction as strtod reads it: leading blanks, a sign, digits,
// a point, an exponent; stops at the first byte that does not fit; no number gives 0.
double parse_decimal(const char* text);
// The decimal integer at the start of text as atoi reads it (blanks, sign, digits),
// reduced to its low 16 bits.
uint16_t parse_word(const char* text);
// v rounded toward zero, low 16 bits of the integer; 0 when v is not a finite number.
uint16_t truncate_word(double v);
