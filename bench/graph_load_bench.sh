#!/usr/bin/env bash
# The graph program's loading of dense day files (a reading every mains period) against
# `cat` of the same files, side by side:
#  1. load_columns in process over a month (bench_graph_load_bench), and its resident growth;
#  2. the real program, `tirvaplt --png`, for a month and a quarter view, with all
#     processors and pinned to one (taskset -c 0), on freshly written files (still dirty
#     in the page cache, write-back under way) and on settled ones (written back, cached);
#     and its peak resident size for a day, a month and a quarter (the mapped piece each
#     busy worker holds counts in it, so a day's two files show less than a month's).
# Every figure is the minimum of several interleaved runs: the machine may be shared.
# Usage: bench/graph_load_bench.sh [build-dir] [runs]. Passes when the load takes at most
# 1.3 x cat with all processors and 2 x cat on one, for both views in both states, and
# the peak resident size does not grow with the range: the quarter's (92 files, 2.4 GB) is
# within 12 MB (two mapped pieces, the spread between runs) of the month's (32 files).
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
runs=${2:-7}
bin="$build/bin"
for b in bench_graph_load_bench bench_dense_day_files tirvaplt; do
  [ -x "$bin/$b" ] || { echo "build $bin/$b first"; exit 2; }
done
command -v taskset >/dev/null || { echo "taskset (util-linux) is needed"; exit 2; }
work=$(mktemp -d /tmp/gbXXXXXX)  # 8.3: the program reaches its D folder without a ~N alias
json="$work/load.json"
trap 'rm -rf "$work"' EXIT

"$bin/bench_graph_load_bench" --benchmark_format=json >"$json"
python3 - "$json" <<'PY' || status=1
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
def median(name):
    return next(r for r in runs if r["name"].startswith(name) and r.get("aggregate_name") == "median")
cat = median("BM_CatMonth")["real_time"]
load = median("BM_LoadColumnsMonth")
day = next(r for r in runs if r["name"].startswith("BM_LoadColumnsDay") and r.get("run_type") == "iteration")
ratio = load["real_time"] / cat
print("load_columns in process (medians)")
print(f"  cat of 31 dense day files: {cat:.1f} ms")
print(f"  month view:  {load['real_time']:.1f} ms ({ratio:.2f} x cat), {load['records']:.0f} records")
print(f"  day view:    {day['real_time']:.1f} ms")
print(f"  resident growth: month {load['resident_growth_kB']:.0f} kB, day {day['resident_growth_kB']:.0f} kB")
sys.exit(0 if ratio <= 1.3 and load["resident_growth_kB"] < 1024 else 1)
PY

# The program beside its D folder, as installed; January 1st to April 1st 2024 (92 days).
mkdir "$work/D"
cp "$bin/tirvaplt" "$work/"
[ -f "$bin/name.txt" ] && cp "$bin/name.txt" "$work/"
python3 - "$work" "$bin/bench_dense_day_files" "$runs" <<'PY' || status=1
import os, subprocess, sys, time
work, writer, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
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
    cat = plt_ = float("inf")
    for _ in range(runs):  # interleaved, so that both meet the same machine
        cat = min(cat, run(PIN[pin] + ["cat", *views[view][1]])[0])
        plt_ = min(plt_, run(PIN[pin] + plt(view))[0])
    return cat, plt_

ok = True
print(f"tirvaplt --png against cat, minimum of {runs} runs each")
print(f"  {'files':8} {'view':8} {'cores':6} {'cat ms':>8} {'load ms':>8} {'ratio':>6} {'limit':>6}")
for state in ("fresh", "settled"):
    for pin in ("all", "one"):
        if state == "fresh":
            write_days()  # fresh for each block: dirty pages, write-back starting
        else:
            settle()
        for view in ("month", "quarter"):
            cat, load = compare(view, pin)
            limit = 1.3 if pin == "all" else 2.0
            ratio = load / cat
            ok &= ratio <= limit
            verdict = "" if ratio <= limit else "  over"
            print(f"  {state:8} {view:8} {pin:6} {cat:8.1f} {load:8.1f} {ratio:6.2f} {limit:6.1f}{verdict}")

peaks = {view: min(run(plt(view))[1] for _ in range(3)) for view in ("day", "month", "quarter")}
print("peak resident size of tirvaplt --png: " + ", ".join(f"{v} {kb / 1024:.1f} MB" for v, kb in peaks.items()))
ok &= peaks["quarter"] - peaks["month"] <= 12 * 1024
sys.exit(0 if ok else 1)
PY
if [ "${status:-0}" = 0 ]; then echo PASS; else echo FAIL; fi
exit "${status:-0}"
