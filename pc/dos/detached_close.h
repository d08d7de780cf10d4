// A descriptor closed without waiting for what its last close makes the kernel do: an
// inotify instance that has had watches waits there for a grace period of the kernel
// (6-21 ms on a loaded machine), at every program's end.
#pragma once

namespace dos {

// Closes fd here and leaves its last close to a child that holds nothing else and ends
// by itself, unseen by the program's own handling of children. False when no child could
// be made: then fd was closed here, the plain way.
bool close_detached(int fd);

}  // namespace dos
