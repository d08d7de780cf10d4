// A day-file folder of ten years and more (Arg: the number of day files) while the
// recorder appends to today's file and, now and then, starts a new one:
//  - Lookup: opening a day file by its DOS path, as the viewer and the converter do;
//  - CreateBeside: a table created beside the day files (the converter's step), then
//    removed again;
//  - PickerListing: the file picker's two searches over the whole folder.
// The time per call should not grow with the number of files, except the listing's,
// which is linear (one entry per file).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pc/dos.h"
#include "pc/platform_config.h"

namespace {

struct DayFolder {
  std::string dir;
  int files = 0;
  explicit DayFolder(int n) : files(n) {
    char tmpl[] = "/tmp/dosfolderXXXXXX";
    dir = mkdtemp(tmpl);
    for (int i = 0; i < n; ++i) std::fclose(std::fopen(path_of(i).c_str(), "wb"));
    pc::PlatformConfig cfg;
    cfg.drives.push_back({'C', dir, false, false});
    pc::platform_config_set(cfg);
    dos::dos_reset();
  }
  ~DayFolder() {
    for (int i = 0; i < files + 1; ++i) std::remove(path_of(i).c_str());
    std::remove((dir + "/TABLE.DBF").c_str());
    rmdir(dir.c_str());
    dos::dos_reset();
  }
  // Day i after 1 January 2000, as a name of the form yyyymmdd.frq (months of 28 days
  // are enough for distinct names).
  std::string name_of(int i) const {
    char b[32];
    std::snprintf(b, sizeof b, "%04d%02d%02d.frq", 2000 + i / 336, 1 + i / 28 % 12, 1 + i % 28);
    return b;
  }
  std::string path_of(int i) const { return dir + "/" + name_of(i); }
  // The recorder: a reading appended to the newest file, and every 64th call a new day.
  void record(int step) const {
    std::FILE* f = std::fopen(path_of(files - 1).c_str(), "ab");
    std::fwrite("\0\0\0\0\x20\x4E", 1, 6, f);
    std::fclose(f);
    if (step % 64 == 0) {
      std::remove(path_of(files).c_str());
      if (step % 128 == 0) std::fclose(std::fopen(path_of(files).c_str(), "wb"));
    }
  }
};

void BM_Lookup(benchmark::State& state) {
  DayFolder folder(int(state.range(0)));
  int step = 0;
  for (auto _ : state) {
    folder.record(++step);
    std::string dos = "C:\\" + folder.name_of(step * 7919 % folder.files);
    int h = dos::dos_open(dos.c_str(), dos::OPEN_READ);
    if (h < 5) return state.SkipWithError("open failed");
    dos::dos_close(h);
  }
}

void BM_CreateBeside(benchmark::State& state) {
  DayFolder folder(int(state.range(0)));
  int step = 0;
  for (auto _ : state) {
    folder.record(++step);
    int h = dos::dos_create("C:\\TABLE.DBF", 0);
    if (h < 5) return state.SkipWithError("create failed");
    dos::dos_close(h);
    dos::dos_delete("C:\\TABLE.DBF");
  }
}

void BM_PickerListing(benchmark::State& state) {
  DayFolder folder(int(state.range(0)));
  int step = 0;
  for (auto _ : state) {
    folder.record(++step);
    int found = 0;
    for (uint16_t attr : {uint16_t(0x37), uint16_t(0x27)}) {
      dos::FindData fd;
      if (dos::dos_find_first(attr == 0x37 ? "C:\\*.*" : "C:\\*.FRQ", attr, &fd) != 0) continue;
      do ++found;
      while (dos::dos_find_next(&fd) == 0);
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_Lookup)->Arg(100)->Arg(1000)->Arg(4000);
BENCHMARK(BM_CreateBeside)->Arg(100)->Arg(1000)->Arg(4000);
BENCHMARK(BM_PickerListing)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
