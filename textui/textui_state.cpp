/*
 * Defines the one shared state object and its reset to defaults.
 */
#include "textui/textui_state.h"

TextUiState g_tui;

void textui_reset() { g_tui = TextUiState{}; }
