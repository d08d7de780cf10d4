// Path pieces as the converter composes them: drive, directory, name, extension.
// Pure text work on DOS paths ("C:\LOG\D\20240131.xyz") and host paths ("/tmp/x/2024*").
#pragma once

#include <string>
#include <string_view>

struct DbfPathParts {
  std::string drive;  // "C:" or empty
  std::string dir;    // up to and including the last '\' or '/', or empty
  std::string name;   // last component without its extension
  std::string ext;    // from the last '.' of the last component, or empty
};

// "." and ".." as the last component are names, not extensions.
DbfPathParts dbf_split_path(std::string_view path);

// Where the tables go when an output directory is given. A last component names a directory, with or without a trailing
// separator; its extension is dropped. Returns drive + directory, ready for a name.
std::string dbf_output_dir(std::string_view outArg);

// Search pattern for the input: drive + directory + name + ".FRQ".
std::string dbf_input_pattern(std::string_view input);
// Drive + directory of the input, ready for a name.
std::string dbf_input_dir(std::string_view input);

// The found name up to its first '.'.
std::string_view dbf_base_name(std::string_view foundName);
