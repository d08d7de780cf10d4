#!/usr/bin/env bash
# The graph program's loading of dense day files (a reading every mains period) against
# `cat` of the same files, side by side:
#  1. load_columns in process over a month (bench_graph_load_bench), with all processors
#     and pinned to one (taskset -c 0), and its resident growth;
#  2. the real program, `tirvaplt --png`, for a month and a quarter view, with all
#     processors and pinned to one, on freshly written files (still dirty in the page
#     cache, write-back under way) and on settled ones (written back, cached); and its
#     peak resident size for a day, a month and a quarter (the mapped piece each busy
#     worker holds counts in it, so a day's two files show less than a month's).
# The machine may be shared: cat and the load run in pairs, one after the other, and every
# figure is given as the minimum and the median of the pairs.
# Usage: bench/graph_load_bench.sh [build-dir] [pairs]. Passes when the median load takes
# at most 0.7 x the median cat with all processors and 1.3 x on one, in process and as a
# program, for both views in both states, and the peak resident size does not grow with
# the range: the quarter's (92 files, 2.4 GB) is within 12 MB (two mapped pieces, the
# spread between runs) of the month's (32 files).
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
pairs=${2:-9}
bin="$build/bin"
for b in bench_graph_load_bench bench_dense_day_files tirvaplt; do
  [ -x "$bin/$b" ] || { echo "build $bin/$b first"; exit 2; }
done
command -v taskset >/dev/null || { echo "taskset (util-linux) is needed"; exit 2; }
work=$(mktemp -d /tmp/gbXXXXXX)  # 8.3: the program reaches its D folder without a ~N alias
trap 'rm -rf "$work"' EXIT

# Repetitions interleaved at random, so that cat and the load meet the same machine.
bench() { "$@" --benchmark_format=json --benchmark_repetitions="$pairs" --benchmark_enable_random_interleaving=true; }
bench "$bin/bench_graph_load_bench" >"$work/all.json"
bench taskset -c 0 "$bin/bench_graph_load_bench" >"$work/one.json"
python3 - "$work/all.json" "$work/one.json" <<'PY' || status=1
import json, statistics, sys
ok = True
print("load_columns in process over a month (31 dense day files), min / median ms")
for path, cores, limit in ((sys.argv[1], "all", 0.7), (sys.argv[2], "one", 1.3)):
    runs = [r for r in json.load(open(path))["benchmarks"] if r.get("run_type") == "iteration"]
    times = lambda name: [r["real_time"] for r in runs if r["name"].startswith(name)]
    cat, load = times("BM_CatMonth"), times("BM_LoadColumnsMonth")
    ratio = statistics.median(load) / statistics.median(cat)
    month = next(r for r in runs if r["name"].startswith("BM_LoadColumnsMonth"))
    day = times("BM_LoadColumnsDay")
    ok &= ratio <= limit and month["resident_growth_kB"] < 1024
    print(f"  {cores:3} cores: cat {min(cat):5.1f} / {statistics.median(cat):5.1f}, month view {min(load):5.1f} / "
          f"{statistics.median(load):5.1f} ({ratio:.2f} x cat, limit {limit}), day view {statistics.median(day):.1f}; "
          f"{month['records']:.0f} records, resident growth {month['resident_growth_kB']:.0f} kB")
sys.exit(0 if ok else 1)
PY

# The program beside its D folder, as installed; January 1st to April 1st 2024 (92 days).
mkdir "$work/D"
cp "$bin/tirvaplt" "$work/"
[ -f "$bin/name.txt" ] && cp "$bin/name.txt" "$work/"
python3 - "$work" "$bin/bench_dense_day_files" "$pairs" <<'PY' || status=1
import os, statistics, subprocess, sys, time
work, writer, pairs = sys.argv[1], sys.argv[2], int(sys.argv[3])
files = lambda first, count: [f"{work}/D/2024{m:02d}{d:02d}.frq" for m, d in
                              [divmod_date(first + k) for k in range(count)]]
def divmod_date(k):  # day k of 2024 (0 = January 1st) as (month, day)
    for m, n in enumerate([31, 29, 31, 30], start=1):
        if k < n:
            return m, k + 1
        k -= n
views = {  # name: (arguments, the day files it reads)
    "day": ("15/01/2024 00:00:00 15/01/2024 24:00:00", files(14, 2)),
    "month": ("01/01/2024 00:00:00 20/01/2024 00:00:00", files(0, 32)),
    "quarter": ("01/01/2024 00:00:00 20/03/2024 00:00:00", files(0, 92)),
}
PIN = {"all": [], "one": ["taskset", "-c", "0"]}

def write_days():
    subprocess.run([writer, f"{work}/D", "20240101", "92"], check=True)

def settle():
    os.sync()
    while True:  # until the write-back is done
        dirty = next(int(l.split()[1]) for l in open("/proc/meminfo") if l.startswith(("Dirty:")))
        if dirty < 64 * 1024:
            return
        time.sleep(0.2)

def run(argv):
    """Wall time in ms and peak resident size in kB of one run."""
    t = time.perf_counter()
    with open(os.devnull, "wb") as null:
        p = subprocess.Popen(argv, stdout=null, cwd=work)
        _, status, usage = os.wait4(p.pid, 0)
    ms = (time.perf_counter() - t) * 1000
    if status != 0:
        sys.exit(f"{argv[0]}: status {status}")
    return ms, usage.ru_maxrss

def plt(view):
    return [f"{work}/tirvaplt", *views[view][0].split(), "50.20", "49.80", "--png", f"{work}/{view}.png"]

def compare(view, pin):
    cat, plt_ = [], []
    for _ in range(pairs):  # in pairs, so that both meet the same machine
        cat.append(run(PIN[pin] + ["cat", *views[view][1]])[0])
        plt_.append(run(PIN[pin] + plt(view))[0])
    return cat, plt_

ok = True
print(f"tirvaplt --png against cat, {pairs} pairs of runs, min / median ms")
print(f"  {'files':8} {'view':8} {'cores':6} {'cat':>13} {'tirvaplt':>13} {'ratio':>11} {'limit':>6}")
for state in ("fresh", "settled"):
    for pin in ("all", "one"):
        if state == "fresh":
            write_days()  # fresh for each block: dirty pages, write-back starting
        else:
            settle()
        for view in ("month", "quarter"):
            cat, load = compare(view, pin)
            limit = 0.7 if pin == "all" else 1.3
            low, mid = min(load) / min(cat), statistics.median(load) / statistics.median(cat)
            ok &= mid <= limit
            verdict = "" if mid <= limit else "  over"
            print(f"  {state:8} {view:8} {pin:6} {min(cat):6.1f} {statistics.median(cat):6.1f} "
                  f"{min(load):6.1f} {statistics.median(load):6.1f} {low:5.2f} {mid:5.2f} {limit:6.1f}{verdict}")

peaks = {view: min(run(plt(view))[1] for _ in range(3)) for view in ("day", "month", "quarter")}
print("peak resident size of tirvaplt --png: " + ", ".join(f"{v} {kb / 1024:.1f} MB" for v, kb in peaks.items()))
ok &= peaks["quarter"] - peaks["month"] <= 12 * 1024
sys.exit(0 if ok else 1)
PY
if [ "${status:-0}" = 0 ]; then echo PASS; else echo FAIL; fi
exit "${status:-0}"
