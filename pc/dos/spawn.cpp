/*
 * Starts host programs with posix_spawn and collects their exit status. spawn_program turns the
 * options into a list of file actions, which the child carries out in the order they were added,
 * and returns the pid for wait_child. A wait that times out leaves the child running and not
 * reaped, so the same pid can be waited for again.
 */
#include "pc/dos/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace dos {
namespace {

void sleep_ms(int ms) {
  timespec ts{ms / 1000, long(ms % 1000) * 1'000'000};
  nanosleep(&ts, nullptr);
}

// A child killed by signal 9 gives 137, which cannot be told from a child that exited with 137.
int decode_status(int st) {
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return -1;
}

}  // namespace

std::string find_in_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t i = 0;
  // With <= an empty item at the end still counts: "/bin:" tries /bin and then the current
  // directory.
  while (i <= p.size()) {
    size_t j = p.find(':', i);
    if (j == std::string::npos) j = p.size();
    std::string dir = p.substr(i, j - i);
    if (dir.empty()) dir.assign(1, '.');
    std::string full = dir + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
    i = j + 1;
  }
  return "";
}

pid_t spawn_program(const std::vector<std::string>& argv, const SpawnOptions& opt, int* stdinFd) {
  if (argv.empty()) {
    errno = ENOENT;
    return -1;
  }
  std::vector<char*> av;
  for (const std::string& a : argv) av.push_back(const_cast<char*>(a.c_str()));
  av.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  // Close-on-exec keeps the writing end out of the child, which would otherwise hold its own input
  // open and never see it end. The copy made on descriptor 0 does not carry the flag.
  if (opt.pipeStdin && pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (opt.pipeStdin) posix_spawn_file_actions_adddup2(&fa, pipeFds[0], 0);
  if (opt.quiet) {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (opt.stderrFd >= 0)
      posix_spawn_file_actions_adddup2(&fa, opt.stderrFd, 2);
    else
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  // These actions come last, so they win over pipeStdin and quiet when those are set as well.
  if (opt.outputFd >= 0) {
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, opt.outputFd, 1);
    posix_spawn_file_actions_adddup2(&fa, opt.outputFd, 2);
  }
  if (!opt.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, opt.cwd.c_str());
  pid_t pid = -1;
  const char* prog = opt.program.empty() ? av[0] : opt.program.c_str();
  int rc = opt.searchPath ? posix_spawnp(&pid, prog, &fa, nullptr, av.data(), environ)
                          : posix_spawn(&pid, prog, &fa, nullptr, av.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // While this process held the reading end, writing to a child that has ended would fill the pipe
  // instead of failing.
  if (opt.pipeStdin) close(pipeFds[0]);
  if (rc != 0) {
    if (opt.pipeStdin) close(pipeFds[1]);
    // posix_spawn returns its error instead of setting errno; it is stored after close, which
    // could overwrite it.
    errno = rc;
    return -1;
  }
  if (opt.pipeStdin) {
    // Only the writing end becomes nonblocking; the child still reads its input in the ordinary
    // blocking way.
    fcntl(pipeFds[1], F_SETFL, fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
    *stdinFd = pipeFds[1];
  }
  return pid;
}

bool wait_child(pid_t pid, int timeoutMs, int* status) {
  int st = 0;
  if (timeoutMs < 0) {
    pid_t r;
    do r = waitpid(pid, &st, 0);
    while (r < 0 && errno == EINTR);
    if (r != pid) return false;
    *status = decode_status(st);
    return true;
  }
  for (int waited = 0;; waited += 10) {
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) {
      *status = decode_status(st);
      return true;
    }
    if (r < 0 && errno != EINTR) return false;
    // The check comes after waitpid, so a time-out of 0 still looks once. A time-out of 25 looks
    // at about 0, 10, 20 and 30 ms and then gives up.
    if (waited >= timeoutMs) return false;
    sleep_ms(10);
  }
}

}  // namespace dos
