// The operator instructions: instreg.txt from the program folder, paged in a full screen.
#pragma once

// Shows them, from the line where the operator left them the last time.
void instructions_window();
// The program's folder, ending in '\', where instreg.txt lies.
void instructions_set_folder(const char* dir);
