#include "tsr/service/run.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <variant>

#include "common/time/ticks.h"
#include "common/title_file.h"
#include "common/program_info.h"
#include "pc/clock.h"
#include "pc/cp866.h"
#include "pc/mux.h"
#include "pc/mux/server.h"
#include "pc/platform_config.h"
#include "tsr/service/daemon.h"
#include "tsr/service/functions.h"
#include "tsr/service/grid_time_start.h"
#include "tsr/service/history.h"
#include "tsr/service/log.h"
#include "tsr/service/metrics_server.h"
#include "tsr/service/publisher.h"
#include "tsr/record/recorder.h"
#include "tsr/record/recorder_clock.h"
#include "tsr/service/service.h"
#include "tsr/service/unit.h"
#include "tsr/sources/source.h"

namespace tsr {
namespace {

constexpr uint64_t CYCLE_MS = 20;
constexpr uint64_t US_PER_MS = 1000;
constexpr int MAX_CATCH_UP_CYCLES = 50;      // after a longer stall the missed cycles are skipped
constexpr int POLL_MS = 20;                  // how often a live measuring source is read
constexpr uint64_t FIRST_READING_MS = 3000;  // a live source's first cycle, or no input

volatile sig_atomic_t g_stopSignal = 0;
void on_stop_signal(int sig) { g_stopSignal = sig; }

// A source's messages, with the rank it gives them.
void say_of_source(SourceNews rank, const std::string& text) { log_write(LogPriority(rank), text); }

// The installation folder as an absolute path without a trailing '/'; "" when missing.
std::string install_dir(const Options& o) {
  std::string d = o.dir.empty() ? pc::host_program_dir() : o.dir;
  char* real = realpath(d.c_str(), nullptr);
  if (!real) return "";
  std::string r = real;
  free(real);
  struct stat st {};
  if (stat(r.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  return r;
}

// Where the parameters came from, for the start line.
struct ParamsOrigin {
  int loaded = PARAMS_NO_FILE;
  int readErrno = 0;
  std::string replaced;  // words out of range, replaced by defaults
};

std::string params_origin(const ParamsOrigin& o) {
  switch (o.loaded) {
    case PARAMS_LOADED:
      return o.replaced.empty() ? "from TIRVA_.INI"
                                : "from TIRVA_.INI, but out of range and replaced by defaults: " + o.replaced;
    case PARAMS_NOT_A_FILE: return "default (TIRVA_.INI is not a file: a reading every cycle)";
    case PARAMS_UNREADABLE:
      return std::string("default (cannot read TIRVA_.INI: ") + std::strerror(o.readErrno) + "; a reading every cycle)";
    default: return "default (no TIRVA_.INI: a reading every cycle)";
  }
}

void install_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the wait for the next cycle ends at once
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

// keeping: a live input, whose readings wait in the buffer until the disk takes them.
void flush_and_report(Recorder& rec, bool keeping) {
  bool failedBefore = rec.writeFailed;
  if (recorder_flush(rec) != 0 && !failedBefore) {
    log_error("cannot write to " + rec.dDir + " (" + std::strerror(rec.writeErrno) + ")" +
              (keeping ? "; readings are kept until it works" : ""));
    service_status("cannot write to " + rec.dDir + "; readings are kept");
  } else if (failedBefore && !rec.writeFailed) {
    log_notice("writing to " + rec.dDir + " works again");
    service_status("recording into " + rec.dDir);
  }
}

// The fleet's publisher while one runs (--publish).
Publisher* g_fleet = nullptr;

// A cycle into the recorder; the reading it makes also goes to the fleet, stamped in UTC.
void record_at(Recorder& rec, const Sample& sample, StandardMs moment) {
  if (!recorder_cycle(rec, sample, stamp_at(moment)) || !g_fleet) return;
  auto utc = moment.time_since_epoch() - pc::clock_standard_offset();
  publisher_add(*g_fleet, std::chrono::duration_cast<std::chrono::microseconds>(utc).count(),
                sample.voltage ? int32_t(rec.buffer.back().rec.periodUs) : fleet::PERIOD_NONE);
}

// How long the cycle lasts, in µs: a simulated cycle its own period, so that a day's
// count of them shows grid time.
uint64_t measure_cycle(Recorder& rec, Source& src, RecorderClock& clock, MetricsServer& metrics) {
  pc::LocalTime t = pc::clock_wall_now();
  const StandardMs moment = recorder_clock_follow(clock, pc::clock_standard_now());
  const Sample sample = src.next(t.msOfDay);
  record_at(rec, sample, moment);
  metrics_cycle(metrics, rec, moment);
  return sample.voltage ? sample.periodUs : CYCLE_MS * US_PER_MS;
}

// What the metrics page shows of the recorder and its source.
MetricsSnapshot snapshot_of(const Recorder& rec, const Source& src) {
  MetricsSnapshot m = metrics_snapshot(rec);
  m.live = src.delivery() == LIVE;
  m.signalLevelKnown = src.stats.measuresLevel;
  m.signalLevelRatio = src.stats.levelFs;
  m.clockMeasured = src.stats.clockMeasured;
  m.clockCorrectionRatio = src.stats.clockPpm * 1e-6;
  m.captureOverruns = src.stats.overruns;
  m.inputLosses = src.stats.losses;
  m.inputReopens = src.stats.reopens;
  m.serialGarbageLines = src.stats.garbageLines;
  return m;
}

// A recording's cycles carry their own moments; a live source's are on the host's clock,
// placed in standard time by the clocks of their poll, and followed by the recorder's.
StandardMs moment_of_cycle(const SourceCycle& c, const ClockPair& now, RecorderClock& clock) {
  if (const StandardMs* own = std::get_if<StandardMs>(&c.end)) return *own;
  return recorder_clock_follow(clock, standard_time_of_host(std::get<HostTime>(c.end), now));
}

void record_cycle(Recorder& rec, const SourceCycle& c, const ClockPair& now, RecorderClock& clock,
                  MetricsServer& metrics) {
  const StandardMs moment = moment_of_cycle(c, now, clock);
  record_at(rec, c.sample, moment);
  metrics_cycle(metrics, rec, moment);
}

// The cycles a measuring source has ready; how many.
size_t record_measured(Recorder& rec, Source& src, RecorderClock& clock, MetricsServer& metrics,
                       std::vector<SourceCycle>& cycles) {
  cycles.clear();
  const ClockPair now = clock_pair_now();
  src.take(now.host, cycles);
  for (const SourceCycle& c : cycles) record_cycle(rec, c, now, clock, metrics);
  return cycles.size();
}

// The first cycle is measured before any call is answered, so 01h never sees "nothing yet".
void record_first(Recorder& rec, Source& src, RecorderClock& clock, MetricsServer& metrics) {
  if (src.delivery() == PACED) {
    measure_cycle(rec, src, clock, metrics);
    return;
  }
  std::vector<SourceCycle> cycles;
  uint64_t until = pc::clock_host_ms() + FIRST_READING_MS;
  size_t got = 0;
  while ((got == 0 || src.settling(host_now())) && !src.done() && pc::clock_host_ms() < until && !g_stopSignal) {
    got += record_measured(rec, src, clock, metrics, cycles);
    if (!src.busy()) usleep(POLL_MS * 1000);
  }
  // A recording has no moment of now: one without a cycle gives nothing.
  if (rec.liveNoInput == RES_NO_READING && src.delivery() != RECORDING) {
    SourceCycle none;
    none.sample = Sample{false, 0};
    const ClockPair now = clock_pair_now();
    none.end = now.host;
    record_cycle(rec, none, now, clock, metrics);
  }
}

void record_loop(Recorder& rec, Source& src, RecorderClock& clock, mux::Server& server, MetricsServer& metrics,
                 int flushMs) {
  uint64_t nextCycle = pc::clock_host_ms();
  uint64_t nextCycleUs = nextCycle * US_PER_MS;  // a paced source's, to the µs
  uint64_t nextFlush = nextCycle + uint64_t(flushMs);
  ServiceWatchdog watchdog;
  service_watchdog_init(watchdog, nextCycle);
  std::vector<SourceCycle> cycles;
  while (!g_stopSignal) {
    uint64_t now = pc::clock_host_ms();
    if (src.delivery() == PACED) {
      for (int n = 0; nextCycleUs <= now * US_PER_MS && n < MAX_CATCH_UP_CYCLES; ++n)
        nextCycleUs += measure_cycle(rec, src, clock, metrics);
      if (nextCycleUs + 1000 * US_PER_MS < now * US_PER_MS) nextCycleUs = now * US_PER_MS;
      nextCycle = (nextCycleUs + US_PER_MS - 1) / US_PER_MS;
    } else {
      record_measured(rec, src, clock, metrics, cycles);
      if (src.done()) break;
      // A recording goes on as fast as it is measured: a day file that takes no more ends it.
      if (src.delivery() == RECORDING && rec.writeFailed) break;
      nextCycle = src.busy() ? now : now + POLL_MS;
    }
    if (recorder_wants_flush(rec) || now >= nextFlush) {
      flush_and_report(rec, src.delivery() != RECORDING);
      nextFlush = now + uint64_t(flushMs);
    }
    now = pc::clock_host_ms();
    service_watchdog_tick(watchdog, now);
    metrics_publish(metrics, snapshot_of(rec, src));
    int wait = service_watchdog_wait(watchdog, now, nextCycle > now ? int(nextCycle - now) : 0);
    mux::server_wait(server, wait, recorder_answer_cb, &rec);
  }
}

std::string dotted_day(CivilDate d) {
  char t[16];
  std::snprintf(t, sizeof t, "%02u.%02u.%04u", unsigned(d.day), unsigned(d.month), unsigned(d.year));
  return t;
}

// 0 serving (or no metrics asked for), else the exit status.
int start_metrics(const Options& o, MetricsServer& m, const std::string& dir, const std::string& dDir,
                  const ResidentParams& params, const ParamsOrigin& origin) {
  if (!o.metrics) return 0;
  MetricsSite site;
  site.dDir = dDir;
  site.nominalHz = o.nominalHz;
  if (o.gridTimeFrom) {
    // The recorder's own rules, as the report takes them from TIRVA_.INI.
    const HoldRule rule = hold_rule_of(params, origin.loaded == PARAMS_LOADED);
    const int64_t nowUs =
        std::chrono::duration_cast<std::chrono::microseconds>(pc::clock_standard_now().time_since_epoch()).count();
    GridTimeStart start;
    std::string failed;
    if (grid_time_from_files(dDir, *o.gridTimeFrom, nowUs, o.nominalHz, rule, &start, &failed) != 0) {
      log_error("cannot read " + failed + ": " + std::strerror(errno));
      return 2;
    }
    site.gridTimeGiven = start.known;
    site.gridTimeStartUs = start.gainUs;
    char gain[32];
    std::snprintf(gain, sizeof gain, "%.6f", start.gainUs / double(US_PER_S));
    log_info("grid time from " + std::to_string(start.files) + " day files since " + dotted_day(*o.gridTimeFrom) +
             ": " + (start.known ? std::string(gain) + " s" : std::string("no readings")));
  }
  char title[TITLE_MAX + 1];
  read_title((dir + "/name.txt").c_str(), title);
  site.station = cp866::to_utf8(title);
  if (metrics_start(m, *o.metrics, site) != 0) {
    log_error("cannot serve metrics on " + o.metrics->text + ": " + std::strerror(errno));
    return 2;
  }
  log_info("metrics at http://" + o.metrics->text + "/metrics, the live page at http://" + o.metrics->text + "/");
  return 0;
}

// Owners of what a run opens, each undone when its scope ends, in the reverse order of
// opening; a way out early undoes only what was opened.

// The waiting parent of --detach: told "running" once the recorder answers, or else the
// start's status once everything the start opened is closed again.
struct StartReport {
  int fd = -1;  // none: not detached, or the parent's own copy
  int status = 2;
  StartReport() = default;
  StartReport(const StartReport&) = delete;
  StartReport& operator=(const StartReport&) = delete;
  ~StartReport() { detach_report(fd, status); }
  void running() {
    detach_report(fd, 0);
    fd = -1;
  }
};

// The multiplex socket; its file goes with it.
struct ServedSocket {
  mux::Server server;
  bool open = false;
  ServedSocket() = default;
  ServedSocket(const ServedSocket&) = delete;
  ServedSocket& operator=(const ServedSocket&) = delete;
  ~ServedSocket() {
    if (open) mux::server_close(server);
  }
};

// Removed at the end while it still names this process.
struct PidFile {
  std::string path;  // "": none asked for
  int pid = 0;
  PidFile() = default;
  PidFile(const PidFile&) = delete;
  PidFile& operator=(const PidFile&) = delete;
  ~PidFile() { pidfile_remove(path, pid); }
};

// The readings still buffered go out on the way out, once nothing adds to them.
struct FlushAtEnd {
  Recorder& rec;
  explicit FlushAtEnd(Recorder& r) : rec(r) {}
  FlushAtEnd(const FlushAtEnd&) = delete;
  FlushAtEnd& operator=(const FlushAtEnd&) = delete;
  ~FlushAtEnd() {
    rec.ended = true;
    flush_and_report(rec, false);
  }
};

struct MetricsService {
  MetricsServer server;
  MetricsService() = default;
  MetricsService(const MetricsService&) = delete;
  MetricsService& operator=(const MetricsService&) = delete;
  ~MetricsService() { metrics_stop(server); }
};

// The fleet's publisher, when asked for: its thread ends, the spool keeps what is unsent.
struct FleetPublisher {
  Publisher publisher;
  bool started = false;
  FleetPublisher() = default;
  FleetPublisher(const FleetPublisher&) = delete;
  FleetPublisher& operator=(const FleetPublisher&) = delete;
  ~FleetPublisher() {
    if (!started) return;
    g_fleet = nullptr;
    publisher_stop(publisher);
  }
};

// 0 publishing (or not asked to), else the exit status.
int start_publisher(const Options& o, FleetPublisher& f, const std::string& dir, const Source& src) {
  if (!o.publish) return 0;
  PublishConfig c;
  c.url = *o.publish;
  c.site = o.site;
  c.station = o.station;
  c.caFile = o.mqttCaFile;
  c.credentialsFile = o.mqttCredentials;
  c.spoolDir = o.spoolDir.empty() ? dir + "/spool" : o.spoolDir;
  c.spoolDays = o.spoolDays;
  c.source = src.describe();
  c.version = std::string("tirvatsr (Tirva) ") + program_version();
  c.nominalHz = o.nominalHz;
  std::string err;
  if (publisher_start(f.publisher, c, &err) != 0) {
    log_error("cannot publish: " + err);
    return 2;
  }
  f.started = true;
  g_fleet = &f.publisher;
  return 0;
}

// The service manager hears "stopping" first of all on the way out.
struct StoppingNotice {
  StoppingNotice() = default;
  StoppingNotice(const StoppingNotice&) = delete;
  StoppingNotice& operator=(const StoppingNotice&) = delete;
  ~StoppingNotice() { service_stopping(); }
};

// 0 serving, 1 another recorder serves dir, 2 the socket cannot be made.
int open_socket(ServedSocket& socket, const std::string& dir) {
  int opened = mux::server_open(socket.server, dir);
  socket.open = opened == mux::SERVER_OK;
  if (opened == mux::SERVER_BUSY) {
    int other = mux::server_pid(dir);
    log_error("another recorder already serves " + dir + (other > 0 ? " (pid " + std::to_string(other) + ")" : ""));
    return 1;
  }
  if (!socket.open) {
    log_error("cannot open the socket in " + dir + ": " + std::strerror(errno));
    return 2;
  }
  if (mux::server_publish(socket.server, PUBLISHED_QUERIES, int(std::size(PUBLISHED_QUERIES))) != 0)
    log_warning(std::string("callers ask for every reading: no page for the answers: ") + std::strerror(errno));
  return 0;
}

// The day-file folder held for this recorder alone: two installations whose D is one
// folder (a link, a shared mount) would otherwise interleave their readings in its files.
struct DayFolderLock {
  int fd = -1;
  DayFolderLock() = default;
  DayFolderLock(const DayFolderLock&) = delete;
  DayFolderLock& operator=(const DayFolderLock&) = delete;
  ~DayFolderLock() {
    if (fd >= 0) close(fd);
  }
};

// 0, 1 when another recorder records into the folder, 2 when it cannot be made or opened.
int lock_day_folder(DayFolderLock& lock, const std::string& dDir) {
  if (mkdir(dDir.c_str(), 0775) != 0 && errno != EEXIST) {
    log_error("cannot make the day-file folder " + dDir + ": " + std::strerror(errno));
    return 2;
  }
  lock.fd = open(dDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock.fd < 0) {
    log_error("cannot open the day-file folder " + dDir + ": " + std::strerror(errno));
    return 2;
  }
  if (flock(lock.fd, LOCK_EX | LOCK_NB) == 0) return 0;
  if (errno != EWOULDBLOCK) return 0;  // a file system without locks: as before
  int other = mux::server_lock_holder(dDir);
  log_error("another recorder" + (other > 0 ? " (pid " + std::to_string(other) + ")" : std::string()) +
            " records into " + dDir + " already: each recorder needs a day-file folder of its own");
  return 1;
}

std::string clock_of_ticks(uint32_t ticks) {
  const long sec = long(ticks_to_seconds(ticks));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", sec / 3600 % 100, sec / 60 % 60, sec % 60);
  return buf;
}

constexpr StandardMs::duration DAY_MS = std::chrono::hours(24);

// A recording's span against the readings its day files hold: recorded over them, it would
// put readings twice and ticks that go back. 0 to go on (in place of them with replace, or
// in order before later readings of its last day), 1 refused, 2 a day file unreadable.
int check_recording_span(Recorder& rec, const Source& src, bool replace) {
  StandardMs fromMs, toMs;
  if (!src.span(&fromMs, &toMs)) return 0;
  const Stamp from = stamp_at(fromMs), to = stamp_at(toMs);
  size_t within = 0, after = 0;
  std::string first;  // the first day file with readings in the span, for the message
  for (StandardMs t = fromMs;; t += DAY_MS) {
    const DateKey date = stamp_at(t).date;
    if (date > to.date) break;
    DaySpanCount n;
    if (day_file_count_span(rec.dDir, date, date == from.date ? from.ticks : 0, date == to.date ? to.ticks : UINT32_MAX,
                            &n) != 0) {
      log_error("cannot read " + day_file_path(rec.dDir, date) + ": " + std::strerror(errno));
      return 2;
    }
    if (n.within && first.empty())
      first = day_file_path(rec.dDir, date) + " holds " + std::to_string(n.within) + " readings from " +
              clock_of_ticks(n.firstTicks) + " to " + clock_of_ticks(n.lastTicks);
    within += n.within;
    after += n.after;
    if (t >= toMs) break;
  }
  if (within && !replace) {
    log_error(first + " within the recording's span (" + clock_of_ticks(from.ticks) + " to " +
              clock_of_ticks(to.ticks) +
              "): recorded again they would be there twice; --replace records in their place");
    return 1;
  }
  if (within) log_notice(std::to_string(within) + " readings within the recording's span are replaced");
  rec.replace = {within > 0 || after > 0, from, to};
  return 0;
}

// 0, or 2 when the pid file cannot be written.
int write_pid_file(PidFile& file, const std::string& path, int pid) {
  if (path.empty()) return 0;
  if (pidfile_write(path, pid) != 0) {
    log_error("cannot write the pid file " + path + ": " + std::strerror(errno));
    return 2;
  }
  file.path = path;
  file.pid = pid;
  return 0;
}

// Serves and records until a stop signal or the recording's end: 0, or the start's status.
int serve(const Options& o, const std::string& dir, const ResidentParams& params, const ParamsOrigin& origin,
          Source& src, Recorder& rec, StartReport& start) {
  ServedSocket socket;
  if (int status = open_socket(socket, dir); status != 0) return status;
  int pid = int(getpid());
  PidFile pidFile;
  if (int status = write_pid_file(pidFile, o.pidfile, pid); status != 0) return status;
  DayFolderLock dayFolder;
  if (int status = lock_day_folder(dayFolder, dir + "/D"); status != 0) return status;
  recorder_init(rec, dir + "/D", params);
  if (int status = check_recording_span(rec, src, o.replace); status != 0) return status;
  RecorderClock clock;
  FlushAtEnd flush(rec);
  MetricsService metrics;
  if (int status = start_metrics(o, metrics.server, dir, rec.dDir, params, origin); status != 0) return status;
  // Made after the flush at the end, so undone before it: the last readings reach both.
  FleetPublisher fleet;
  if (int status = start_publisher(o, fleet, dir, src); status != 0) return status;
  install_signals();
  src.say = say_of_source;
  // A sound card's clock is measured during the first cycles; the line says how it runs.
  record_first(rec, src, clock, metrics.server);
  // Ctrl+C only reaches a recorder started from a terminal, not one of systemd's.
  const char* ends = o.detach                      ? ""
                     : src.delivery() == RECORDING ? "; ends with the recording"
                     : isatty(STDIN_FILENO)        ? "; Ctrl+C ends"
                                                   : "";
  log_notice("recording into " + rec.dDir + " from " + src.describe() + ", parameters " + params_origin(origin) +
             (o.detach ? "; pid " + std::to_string(pid) : "") + ends);
  metrics_publish(metrics.server, snapshot_of(rec, src));
  start.running();
  service_ready("recording into " + rec.dDir + " from " + src.describe());
  StoppingNotice stopping;
  record_loop(rec, src, clock, socket.server, metrics.server, o.flushMs);
  return 0;
}

// The last line: what was written, what could not be, and how the input did.
std::string run_summary(const Recorder& rec, const Source& src) {
  const SourceStats& st = src.stats;
  const uint64_t unwritten = rec.buffer.size() + rec.recordsDropped;
  const char* how = src.delivery() == RECORDING && rec.writeFailed ? "the recording could not be written to its end"
                    : src.incomplete()                             ? "the recording could not be read to its end"
                    : src.done()                                   ? "the recording ended"
                                                                   : "stopped";
  return std::string(how) + "; " + std::to_string(rec.recordsWritten) + " readings written" +
         (unwritten == 0 ? "" : ", " + std::to_string(unwritten) + " could not be written") +
         (st.garbageLines ? ", " + std::to_string(st.garbageLines) + " lines that were no reading skipped" : "") +
         (st.overruns ? ", " + std::to_string(st.overruns) + " capture overruns" : "") +
         (st.reopens == 0   ? ""
          : st.reopens == 1 ? ", the input reopened once"
                            : ", the input reopened " + std::to_string(st.reopens) + " times");
}

}  // namespace

int run_recorder(const Options& o) {
  std::string dir = install_dir(o);
  if (dir.empty()) {
    log_error("no installation folder " + (o.dir.empty() ? pc::host_program_dir() : o.dir));
    return 2;
  }
  // The installed unit passes its environment file's TIRVA_SOURCE, empty until it is set.
  if (o.source.empty()) {
    log_error("no source named: give --source, or set TIRVA_SOURCE in " + dir + "/tirvatsr.env (" + source_forms() +
              ")");
    return 2;
  }
  if (!o.sourceKnown) {
    log_error(o.sourceProblem);
    return 2;
  }
  StartReport start;  // first made, last undone: the parent hears once all is closed
  std::unique_ptr<Source> src;
  std::string err;
  if (source_open(o.sourceChoice, host_now(), src, &err) != 0) {
    log_error(err);
    return 2;
  }
  ResidentParams params;
  ParamsOrigin origin;
  origin.loaded = params_load(dir, RES_DEFAULT_PARAMS, params, &origin.readErrno);
  origin.replaced = params_check(params, RES_DEFAULT_PARAMS);
  if (o.detach) {
    int parentStatus = detach_begin(&start.fd);
    if (parentStatus >= 0) {
      // The source is the child's now: closing it here could stop the child's device too.
      src->disown();
      return parentStatus;
    }
  }
  Recorder rec;
  start.status = serve(o, dir, params, origin, *src, rec, start);
  if (start.status != 0) return start.status;
  // A recording too short for one cycle gives no reading, not one of today's.
  if (src->delivery() == RECORDING && src->done() && src->stats.cycles == 0) {
    log_error(src->describe() + ": too short to measure one mains cycle, nothing recorded");
    return 1;
  }
  // Readings that could not be written are lost with the process: never a success then.
  const bool lost = !rec.buffer.empty() || rec.recordsDropped > 0 ||
                    (src->delivery() == RECORDING && (rec.writeFailed || src->incomplete()));
  log_write(lost ? LOG_PRIORITY_ERROR : LOG_PRIORITY_NOTICE, run_summary(rec, *src));
  return lost ? 1 : 0;
}

int run_stop(const Options& o) {
  std::string dir = install_dir(o);
  if (dir.empty()) dir = o.dir.empty() ? pc::host_program_dir() : o.dir;
  std::string msg;
  int r = stop_recorder(dir, o.pidfile, &msg);
  log_write(r == 0 ? LOG_PRIORITY_NOTICE : LOG_PRIORITY_ERROR, msg);
  return r;
}

int run_make_history(const Options& o) {
  std::string dir = install_dir(o);
  if (dir.empty()) {
    log_error("no installation folder " + (o.dir.empty() ? pc::host_program_dir() : o.dir));
    return 2;
  }
  if (!o.sourceKnown) {
    log_error("no such source: " + o.source + "; history is simulated: --source sim[:stress|:gb][:SEED]");
    return 2;
  }
  const SourceChoice& choice = o.sourceChoice;
  if (choice.kind != SourceChoice::SIM) {
    log_error("history is simulated: --source sim[:stress|:gb][:SEED]");
    return 2;
  }
  ResidentParams params;
  params_load(dir, RES_DEFAULT_PARAMS, params);
  params_check(params, RES_DEFAULT_PARAMS);
  // Today as the recorder stamps it, so that the history never reaches its current day file.
  pc::LocalTime now = pc::clock_now();
  std::string err;
  int r = history_make(dir + "/D", o.historyDays, {now.year, now.month, now.day}, choice.profile, choice.seed, params,
                       o.replace, &err);
  if (r != 0) {
    log_error(err);
    return r == HISTORY_DAY_EXISTS ? 1 : 2;
  }
  log_notice("wrote " + std::to_string(o.historyDays) + (o.historyDays == 1 ? " day" : " days") +
             " of simulated history into " + dir + "/D");
  return 0;
}

int run_call(const Options& o) {
  std::string dir = install_dir(o);
  if (dir.empty()) dir = o.dir.empty() ? pc::host_program_dir() : o.dir;
  mux::set_socket_dir(dir.c_str());
  mux::Regs r;
  r.al = o.callFunction;
  r.bx = o.callBx;
  mux::int2f_d8(r);
  std::printf("AL=%02X BX=%04X CX=%04X\n", r.al, r.bx, r.cx);
  mux::Refusal who;
  if (r.al != RES_ANSWERED && mux::link_refused(&who))
    log_error("the recorder serving " + dir + " (user " + who.recorderUser + ") refuses " + who.caller +
              ": not in its group " + who.recorderGroup + "; to join: sudo usermod -aG " + who.recorderGroup + " " +
              who.caller + ", then log in again");
  return r.al == RES_ANSWERED ? 0 : 1;
}

int run_write_unit(const Options& o) {
  std::string dir = install_dir(o);
  if (dir.empty()) {
    log_error("no installation folder " + (o.dir.empty() ? pc::host_program_dir() : o.dir));
    return 2;
  }
  std::string err;
  if (unit_write(dir, &err) != 0) {
    log_error(err);
    return 1;
  }
  std::printf(
      "wrote %s/tirvatsr.service; to use it: sudo cp %s/tirvatsr.service /etc/systemd/system/ && "
      "sudo systemctl daemon-reload && sudo systemctl restart tirvatsr\n",
      dir.c_str(), dir.c_str());
  return 0;
}

}  // namespace tsr
