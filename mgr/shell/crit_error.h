// The DOS critical-error handler: a Russian box instead of DOS's abort/retry/fail question.
#pragma once

#include <cstdint>

#include "pc/dos.h"

int crit_error_handler(const dos::CritError& e);
// Boxes shown and the handler installed, at start; boxes quiet from here on, at the end.
void error_handling_on();
void error_handling_off();

// The critical-error box text: operation, device by the 59h locus, then the error.
int crit_error_text(const dos::CritError& e, uint8_t locus, char* out, int size);
