/*
 * Takes one temporary file through the reader: refused while others may read it, accepted with
 * mode 0600, then refused when its password line is absent, as is a path with no file.
 */
#include "common/fleet_credentials.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace fleet;

TEST(FleetCredentials, CredentialsComeFromAFileOnlyItsOwnerReads) {
  auto dir = std::filesystem::temp_directory_path() / ("hubcred" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "cred").string();
  std::ofstream(path) << "collector\ns3cret\n";
  std::string user, password, err;
  chmod(path.c_str(), 0644);
  EXPECT_EQ(fleet_read_credentials(path, user, password, err), -1);
  EXPECT_NE(err.find("chmod 600"), std::string::npos) << err;
  chmod(path.c_str(), 0600);
  ASSERT_EQ(fleet_read_credentials(path, user, password, err), 0) << err;
  EXPECT_EQ(user, "collector");
  EXPECT_EQ(password, "s3cret");
  // Rewriting an existing file keeps its mode 0600, so this refusal comes from the content and not
  // from the permissions.
  std::ofstream(path) << "only-a-user\n";
  EXPECT_EQ(fleet_read_credentials(path, user, password, err), -1);
  EXPECT_EQ(fleet_read_credentials((dir / "none").string(), user, password, err), -1);
  std::filesystem::remove_all(dir);
}

}  // namespace
