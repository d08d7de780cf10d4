// Critical errors (INT 24h): what the layer does when the host reports an error of the
// kind DOS raised a critical error for. Each returns true when the handler answered
// retry; otherwise the DOS error is recorded (83 after a fail answer) and false comes
// back. An abort answer ends the program through dos_exit(CRIT_ABORT_STATUS).
#pragma once

#include <cstdint>

namespace dos {

constexpr int CRIT_ABORT_STATUS = 2;

// A critical error on a disk drive (0 = A).
bool crit_disk_error(int8_t critCode, bool writing, int drive);
// A critical error on a character device; name is the 8-byte driver name ("PRN     ").
bool crit_device_error(int8_t critCode, bool writing, const char* name8);
// A host errno from a disk call: plain errors are recorded and give false; critical
// ones go to the handler. A full disk is recorded as error 39 (callers of write turn
// it into a short count).
bool host_disk_error(int err, bool writing, int drive);

}  // namespace dos
