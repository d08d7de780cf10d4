// The systemd unit of an installation: the installed one, or written again for the
// folder the installation has moved to.
#pragma once

#include <string>

namespace tsr {

// The unit's text for the installation folder (absolute): 0, or -1 with the reason for
// a folder that a unit file cannot name.
int unit_text(const std::string& folder, std::string& out, std::string* err);
// Writes FOLDER/tirvatsr.service whole (through a temporary name): 0, or -1 with the reason.
int unit_write(const std::string& folder, std::string* err);

}  // namespace tsr
