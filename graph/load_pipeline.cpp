#include "graph/load_pipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/freq_record.h"
#include "pc/clock.h"
#include "pc/processors.h"

namespace {

constexpr int MAX_WORKERS = 8;
constexpr uint64_t SERVICE_INTERVAL_MS = 40;  // the window is serviced at least this often
// A file cut short while it is read is read again from the start, a few times at most.
constexpr int SHRUNK_RETRIES = 3;

struct Pipeline {
  std::mutex lock;
  std::condition_variable work, done;
  std::thread workers[MAX_WORKERS];
  int workerCount = -1;  // -1: not started
  bool stopping = false;
  // The load in hand.
  DayJob* jobs = nullptr;
  int count = 0;
  int next = 0;                       // next job to hand out
  bool finished[MAX_LOAD_DAYS] = {};  // summary ready (days without a file from the start)

  ~Pipeline() {
    {
      std::lock_guard<std::mutex> g(lock);
      stopping = true;
    }
    work.notify_all();
    for (int i = 0; i < std::max(workerCount, 0); ++i) workers[i].join();
  }

  // Whether a job with a file waits to be handed out (next is then that job).
  bool job_waiting() {
    while (next < count && finished[next]) ++next;
    return jobs && next < count;
  }
  // Index of the next job with a file, or -1.
  int take_job() { return job_waiting() ? next++ : -1; }

  void worker_loop() {
    std::unique_lock<std::mutex> g(lock);
    for (;;) {
      work.wait(g, [this] { return stopping || job_waiting(); });
      if (stopping) return;
      int k = next++;
      g.unlock();
      summarise_day(&jobs[k]);
      g.lock();
      finished[k] = true;
      done.notify_one();
    }
  }

  void start() {
    if (workerCount >= 0) return;
    workerCount = std::min(pc::usable_processors() - 1, MAX_WORKERS);
    for (int i = 0; i < workerCount; ++i) workers[i] = std::thread([this] { worker_loop(); });
  }
};

Pipeline g_pipeline;

void summarise_bytes(void* ctx, const uint8_t* bytes, uint64_t size) {
  DayJob* job = static_cast<DayJob*>(ctx);
  summarise_records(job->day, bytes, uint32_t(size / sizeof(FreqRecord)), &job->summary);
}

}  // namespace

void summarise_day(DayJob* job) {
  for (int attempt = 0;; ++attempt) {
    block_summary_clear(&job->summary);
    int rc = pc::file_view_scan(&job->file, sizeof(FreqRecord), summarise_bytes, job);
    if (rc == pc::VIEW_OK) return;
    if (rc != pc::VIEW_SHRUNK || attempt == SHRUNK_RETRIES) break;
  }
  block_summary_clear(&job->summary);  // unreadable after all: the day stays empty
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
  for (int k = 0; k < count; ++k) p.finished[k] = jobs[k].file.fd < 0;
  p.work.notify_all();
  uint64_t serviced = pc::clock_host_ms();
  for (int k = 0; k < count; ++k) {
    while (!p.finished[k]) {
      // Rather than wait, the calling thread reads a day no worker has taken yet (all of
      // them when there are no workers), servicing the window between days.
      int j = p.take_job();
      if (j >= 0) {
        g.unlock();
        summarise_day(&jobs[j]);
        if (service && pc::clock_host_ms() - serviced >= SERVICE_INTERVAL_MS) {
          service();
          serviced = pc::clock_host_ms();
        }
        g.lock();
        p.finished[j] = true;
      } else if (p.done.wait_for(g, std::chrono::milliseconds(SERVICE_INTERVAL_MS)) == std::cv_status::timeout &&
                 service) {
        g.unlock();
        service();
        serviced = pc::clock_host_ms();
        g.lock();
      }
    }
    if (jobs[k].file.fd < 0) continue;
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
