// A recorder-side server in a thread of the test, on a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>

#include "pc/mux.h"
#include "pc/mux/server.h"

class ServerThread {
 public:
  ~ServerThread() { stop(); }
  // Opens the socket in dir and serves it with fn until stop(), publishing the answers
  // of the functions given.
  int start(const std::string& dir, mux::ServerHandler fn, void* ctx, std::initializer_list<uint8_t> published = {}) {
    int r = mux::server_open(server_, dir);
    if (r != mux::SERVER_OK) return r;
    if (published.size() && mux::server_publish(server_, published.begin(), int(published.size())) != 0) return -1;
    quit_ = false;
    thread_ = std::thread([this, fn, ctx] {
      while (!quit_) {
        stalledAck_ = stalled_.load();
        if (stalledAck_)
          usleep(1000);
        else
          mux::server_wait(server_, 10, fn, ctx);
      }
    });
    return r;
  }
  // A stalled recorder: neither answers nor writes its page (from when this returns on).
  void stall(bool on) {
    stalled_ = on;
    while (on && !stalledAck_) usleep(1000);
  }
  // What the server counted, read while it is stalled.
  mux::ServerStats stats() {
    const bool was = stalled_;
    stall(true);
    mux::ServerStats s = server_.stats;
    stall(was);
    return s;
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
  std::atomic<bool> stalled_{false}, stalledAck_{false};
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
