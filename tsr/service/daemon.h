// Running in the background, the pid file, and stopping a running recorder.
#pragma once

#include <string>

namespace tsr {

// Forks. In the parent it waits until the child reports and returns the child's start
// status (0 ready); in the child it returns -1 and sets *readyFd for detach_report.
int detach_begin(int* readyFd);
// The child's start status to the waiting parent; on 0 the child leaves the terminal.
void detach_report(int readyFd, int status);

// Writes "pid\n" (whole or not at all); 0 or -1.
int pidfile_write(const std::string& path, int pid);
// The pid in the file, 0 when there is none.
int pidfile_read(const std::string& path);
// Removes the file if it still names pid.
void pidfile_remove(const std::string& path, int pid);
// True when pid is a running tirvatsr (a pid file may outlive its process).
bool is_recorder_process(int pid);

// Stops the recorder serving dir (or, when none answers there, the one the pid file
// names) with SIGTERM and waits for it to end. 0 stopped, 1 none running, 2 it did not end.
int stop_recorder(const std::string& dir, const std::string& pidfile, std::string* msg);

}  // namespace tsr
