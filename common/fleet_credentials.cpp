/*
 * Refuses a file by its permission bits before taking its first two lines as user and password,
 * with err naming the path on failure.
 */
#include "common/fleet_credentials.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace fleet {

int fleet_read_credentials(const std::string& path, std::string& user, std::string& password, std::string& err) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    err = path + ": " + std::strerror(errno);
    return -1;
  }
  if (st.st_mode & (S_IRWXG | S_IRWXO)) {
    err = path + ": others may read it; chmod 600 it";
    return -1;
  }
  std::ifstream in(path);
  // An empty second line passes as an empty password; a missing one fails.
  if (!std::getline(in, user) || !std::getline(in, password) || user.empty()) {
    err = path + ": needs the user name and the password, one a line";
    return -1;
  }
  return 0;
}

}  // namespace fleet
