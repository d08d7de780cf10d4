// A scratch folder tree mapped as drives, with the DOS layer reset around each test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/dos.h"
#include "pc/platform_config.h"

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into its argument, so this must be an array, not a pointer to
    // a literal.
    char tmpl[] = "/tmp/dostestXXXXXX";
    root_ = mkdtemp(tmpl);
    mkdir((root_ + "/c").c_str(), 0755);
    mkdir((root_ + "/a").c_str(), 0755);
    pc::PlatformConfig cfg;
    cfg.drives.push_back({'A', root_ + "/a", true, false});
    cfg.drives.push_back({'C', root_ + "/c", false, false});
    cfg.prn = "file:" + root_ + "/prn.out";
    cfg.lpt1 = "file:" + root_ + "/lpt1.out";
    configure(cfg);
  }
  void TearDown() override {
    dos::dos_reset();
    // Tests may leave read-only entries, and rm cannot empty a folder it may not write to, so the
    // rights are restored first. Only the status of rm counts.
    std::string cmd = "chmod -R u+w '" + root_ + "' 2>/dev/null; rm -rf '" + root_ + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cleanup failed";
    pc::platform_config_reload();
    dos::dos_reset();
  }
  // Settings go in before the reset, so the layer starts again under them. What a test set in the
  // layer earlier, such as a handler, must be set again. cfg_ keeps a copy for tests that change
  // one field.
  void configure(const pc::PlatformConfig& cfg) {
    cfg_ = cfg;
    pc::platform_config_set(cfg);
    dos::dos_reset();
  }
  // Host path of a file below the scratch root.
  std::string host(const std::string& rel) const { return root_ + "/" + rel; }
  void make_dir(const std::string& rel) const { ASSERT_EQ(mkdir(host(rel).c_str(), 0755), 0) << rel; }
  void make_file(const std::string& rel, const std::string& bytes = "") const {
    std::ofstream f(host(rel), std::ios::binary);
    f << bytes;
  }
  // A missing file reads as an empty string.
  std::string read_host(const std::string& rel) const {
    std::ifstream f(host(rel), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  std::string root_;
  pc::PlatformConfig cfg_;
};
