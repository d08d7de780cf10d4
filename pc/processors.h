// How many processors the program may keep busy at once.
#pragma once

namespace pc {

// Processors this program may run on (its CPU affinity, so a program pinned to one core
// gets 1), at least 1.
int usable_processors();

}  // namespace pc
