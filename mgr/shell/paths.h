// Path helpers shared by the service program's screens.
#pragma once

// Length of the directory part (dir gets it, with its final '\'), or -1; dir/name may be null.
int path_split(const char* path, char* dir, char* name);
// Replaces the extension of the file name in place.
void path_set_ext(char* path, const char* ext);
