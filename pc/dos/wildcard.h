// DOS file-name wildcards: '*' and '?' apply to the 8-character name and the
// 3-character extension separately, as in an FCB. "2024*" has an empty extension
// pattern and so matches only names without an extension; "*.*" matches all.
#pragma once

#include <array>
#include <string_view>

namespace dos {

using FcbName = std::array<char, 11>;  // name padded to 8, extension to 3, blanks

// Pattern text -> FCB form ('*' fills its field with '?'), capitals; false when the
// text cannot be a DOS pattern (empty name and extension, or a '\' or ':' inside).
bool wildcard_compile(std::string_view pattern, FcbName* out);
// An 8.3 name ("20240131.FRQ", ".", "..") in FCB form, capitals.
FcbName fcb_of_name(std::string_view name83);
bool wildcard_match(const FcbName& pattern, const FcbName& name);
bool wildcard_match(std::string_view pattern, std::string_view name83);
bool has_wildcards(std::string_view s);

}  // namespace dos
