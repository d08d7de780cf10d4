// The screen shown instead of the picture while the terminal is smaller than it.
#pragma once

#include <string>

namespace pc::term {

// Clears the terminal and appends a centred message giving both sizes.
void append_too_small_message(int termRows, int termCols, int needRows, int needCols, std::string* out);

}  // namespace pc::term
