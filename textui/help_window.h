// The F1 help: the current screen's help page in a window sized to the text.
#pragma once

// Shows the current help page; installed as the keyboard's F1 hook by help_install.
void help_window();
// From now on F1 opens help_window in every wait.
void help_install();
// The page F1 shows from now on (NUL-terminated, lines ended by LF), or none when null.
void help_set_page(const char* text);
