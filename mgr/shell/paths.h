// Path helpers shared by the service program's screens.
#pragma once

// Length of the directory part (dir gets it, with its final '\'), or -1; dir/name may be null.
int path_split(const char* path, char* dir, char* name);
// Replaces the extension of the file name in place.
void path_set_ext(char* path, const char* ext);

// Fills the program's paths in g_mgr (directory, settings, network status, day files) from
// its full DOS path.
void paths_build(const char* programPath);
// The settings file beside the program: its directory + "TIRVA_.INI".
void settings_path_build(const char* programPath, char* out, int size);
