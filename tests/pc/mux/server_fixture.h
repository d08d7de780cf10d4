// A recorder-side server in a thread of the test, on a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "pc/mux.h"
#include "pc/mux/server.h"

class ServerThread {
 public:
  ~ServerThread() { stop(); }
  // Opens the socket in dir and serves it with fn until stop().
  int start(const std::string& dir, mux::ServerHandler fn, void* ctx) {
    int r = mux::server_open(server_, dir);
    if (r != mux::SERVER_OK) return r;
    quit_ = false;
    thread_ = std::thread([this, fn, ctx] {
      while (!quit_) mux::server_wait(server_, 10, fn, ctx);
    });
    return r;
  }
  void stop() {
    if (!thread_.joinable()) return;
    quit_ = true;
    thread_.join();
    mux::server_close(server_);
  }
  const mux::Server& server() const { return server_; }

 private:
  mux::Server server_;
  std::thread thread_;
  std::atomic<bool> quit_{false};
};

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/tirva-mux-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
