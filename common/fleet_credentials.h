// The broker's user name and password for a fleet's publisher or collector: from a file
// only its owner may read, never from the command line.
#pragma once

#include <string>

namespace fleet {

// "user\npassword\n"; 0, or -1 with err saying what is wrong.
int fleet_read_credentials(const std::string& path, std::string& user, std::string& password, std::string& err);

}  // namespace fleet
