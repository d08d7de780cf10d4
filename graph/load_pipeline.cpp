#include "graph/load_pipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "common/freq_record.h"

namespace {

constexpr int MAX_WORKERS = 8;
constexpr auto SERVICE_INTERVAL = std::chrono::milliseconds(40);

struct Pipeline {
  alignas(64) uint8_t buffers[MAX_WORKERS + 1][LOAD_BLOCK_BYTES];  // the last one is the caller's
  std::mutex lock;
  std::condition_variable work, done;
  std::thread workers[MAX_WORKERS];
  int workerCount = -1;  // -1: not started
  bool stopping = false;
  // The load in hand.
  DayJob* jobs = nullptr;
  int count = 0;
  int next = 0;                       // next job to hand out
  bool finished[MAX_LOAD_DAYS] = {};  // summary ready

  ~Pipeline() {
    {
      std::lock_guard<std::mutex> g(lock);
      stopping = true;
    }
    work.notify_all();
    for (int i = 0; i < std::max(workerCount, 0); ++i) workers[i].join();
  }

  // Index of the next job with a file, or -1.
  int take_job() {
    while (next < count && jobs[next].fd < 0) finished[next++] = true;
    return next < count ? next++ : -1;
  }

  void worker_loop(int id) {
    std::unique_lock<std::mutex> g(lock);
    for (;;) {
      work.wait(g, [this] { return stopping || (jobs && next < count); });
      if (stopping) return;
      int k = take_job();
      if (k < 0) continue;
      g.unlock();
      summarise_day(&jobs[k], buffers[id]);
      g.lock();
      finished[k] = true;
      done.notify_one();
    }
  }

  void start() {
    if (workerCount >= 0) return;
    unsigned cpus = std::thread::hardware_concurrency();
    workerCount = cpus > 1 ? std::min(int(cpus) - 1, MAX_WORKERS) : 0;
    for (int i = 0; i < workerCount; ++i) workers[i] = std::thread([this, i] { worker_loop(i); });
  }
};

Pipeline g_pipeline;

}  // namespace

void summarise_day(DayJob* job, uint8_t* buffer) {
  block_summary_clear(&job->summary);
  uint32_t have = 0;
  for (;;) {
    ssize_t got = read(job->fd, buffer + have, LOAD_BLOCK_BYTES - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the end, or a read error: what was read counts
    have += uint32_t(got);
    uint32_t records = have / sizeof(FreqRecord);
    summarise_records(job->day, buffer, records, &job->summary);
    // A trailing part of a record waits for the rest of it (or is dropped at the end).
    uint32_t rest = have - records * uint32_t(sizeof(FreqRecord));
    std::memmove(buffer, buffer + records * sizeof(FreqRecord), rest);
    have = rest;
  }
}

void pipeline_run(DayJob* jobs, int count, void (*progress)(uint32_t), void (*service)()) {
  Pipeline& p = g_pipeline;
  p.start();
  count = std::min(count, MAX_LOAD_DAYS);
  uint32_t counter = 0;
  if (progress) progress(0);
  std::unique_lock<std::mutex> g(p.lock);
  p.jobs = jobs;
  p.count = count;
  p.next = 0;
  std::fill(p.finished, p.finished + count, false);
  p.work.notify_all();
  for (int k = 0; k < count; ++k) {
    if (p.workerCount == 0) {  // no workers: the calling thread reads the day itself
      int j = p.take_job();
      if (j >= 0) {
        g.unlock();
        summarise_day(&jobs[j], p.buffers[MAX_WORKERS]);
        g.lock();
        p.finished[j] = true;
      }
    }
    while (!p.finished[k]) {
      if (p.done.wait_for(g, SERVICE_INTERVAL) == std::cv_status::timeout && service) {
        g.unlock();
        service();
        g.lock();
      }
    }
    if (jobs[k].fd < 0) continue;
    g.unlock();
    merge_summary(jobs[k].summary);
    uint32_t before = counter;
    counter += jobs[k].summary.counted;
    if (progress && counter / 1000 != before / 1000) progress(counter / 1000 * 1000);
    g.lock();
  }
  p.jobs = nullptr;
  p.count = p.next = 0;
}

int pipeline_workers() { return std::max(g_pipeline.workerCount, 0); }
