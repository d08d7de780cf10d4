// Cost of one multiplex call: to a present recorder (a socket round trip) and to an
// absent one (what tirvamgr's idle loop pays while no recorder runs).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "pc/mux.h"
#include "pc/mux/server.h"
#include "tsr/service/functions.h"
#include "tsr/record/recorder.h"

namespace {

std::string temp_dir() {
  // mkdtemp fills in the X's in place, so the template is a writable array; the result is copied
  // into the string before the array goes.
  char tmpl[] = "/tmp/tirva-bench-mux-XXXXXX";
  return mkdtemp(tmpl);
}

void BM_CallPresentRecorder(benchmark::State& state) {
  std::string dir = temp_dir();
  tsr::Recorder rec;
  tsr::recorder_init(rec, dir + "/D", RES_DEFAULT_PARAMS);
  // Recorded before the thread starts: from then until the join, that thread alone touches rec.
  tsr::recorder_cycle(rec, {true, 20000}, {tsr::date_key(2024, 1, 1), 0});
  mux::Server server;
  if (mux::server_open(server, dir) != mux::SERVER_OK) {
    state.SkipWithError("no socket");
    return;
  }
  std::atomic<bool> quit{false};
  // The server needs a thread of its own, as the timed loop below keeps this one busy calling;
  // quit is looked at between waits.
  std::thread t([&] {
    while (!quit) mux::server_wait(server, 10, tsr::recorder_answer_cb, &rec);
  });
  mux::link_reset();
  mux::set_socket_dir(dir.c_str());
  for (auto _ : state) {
    // Fresh registers each round, since the call takes them by reference.
    mux::Regs r;
    r.al = 0x1C;
    mux::int2f_d8(r);
    benchmark::DoNotOptimize(r);
  }
  // Stop and join before closing: the thread uses server and rec by reference.
  quit = true;
  t.join();
  mux::server_close(server);
  mux::link_reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CallPresentRecorder);

void BM_CallAbsentRecorder(benchmark::State& state) {
  std::string dir = temp_dir();
  mux::link_reset();
  // A new, empty directory where no server was opened, so no recorder can answer.
  mux::set_socket_dir(dir.c_str());
  for (auto _ : state) {
    mux::Regs r;
    r.al = 0x1C;
    mux::int2f_d8(r);
    benchmark::DoNotOptimize(r);
  }
  mux::link_reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CallAbsentRecorder);

}  // namespace

BENCHMARK_MAIN();
