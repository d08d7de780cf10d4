// Starting host programs without a shell (posix_spawn), for printers and dos_exec.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace dos {

struct SpawnOptions {
  bool searchPath = true;  // argv[0] looked up in PATH
  bool pipeStdin = false;  // *stdinFd gets the (nonblocking) writing end of a pipe
  bool quiet = false;      // stdout and stderr to /dev/null (keeps a full-screen display clean)
  int stderrFd = -1;       // with quiet: stderr to this descriptor instead
  int outputFd = -1;       // stdout and stderr to this descriptor, stdin from /dev/null
  std::string cwd;         // folder to run in; empty: this process's
  std::string program;     // file to run when it is not argv[0]
};

// pid, or -1 with errno when the program could not be started.
pid_t spawn_program(const std::vector<std::string>& argv, const SpawnOptions& opt, int* stdinFd);

// Waits up to timeoutMs (< 0: for ever); true with the exit status (128 + signal for a
// killed child) when it ended.
bool wait_child(pid_t pid, int timeoutMs, int* status);

// The executable a bare name finds in PATH ("" when none).
std::string find_in_path(const std::string& name);

}  // namespace dos
