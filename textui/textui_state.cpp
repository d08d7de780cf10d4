#include "textui/textui_state.h"

TextUiState tui;

void textui_reset() { tui = TextUiState{}; }
