// A titled one-field dialog centred on the screen.
#pragma once

// The line editor's result (the length on Enter, exit_char_result(0) on Esc,
// RESULT_CLICK_OUTSIDE), or RESULT_NO_WINDOW.
int input_dialog(char* buffer, int size, const char* initial, const char* title);
