#!/usr/bin/env bash
# tirvarep on a month of dense day files (31 days, 4 320 000 readings a day, 803 MB) from
# an installation folder, against cat of the same files, both on one core with the files
# in the page cache: minimum and median of the runs, and the peak memory of a report of
# one day against one of the month (flat in the length of the range).
# Usage: bench/report_bench.sh [build-dir] [runs]. Passes when the report takes at most
# twice as long as cat (median) and the month needs at most 10 % more memory than a day.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
runs=${2:-5}
for p in tirvarep bench_dense_day_files; do [ -x "$build/bin/$p" ] || { echo "build $build/bin/$p first"; exit 2; }; done
work=$(mktemp -d /tmp/report_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/D"
cp "$build/bin/tirvarep" "$work/"
"$build/bin/bench_dense_day_files" "$work/D" 20240101 31
cd "$work"
core=$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')  # the first core we may use
python3 - "$work" "$runs" "$core" <<'PY'
import glob, os, resource, statistics, subprocess, sys, time
work, runs, core = sys.argv[1], int(sys.argv[2]), sys.argv[3]
files = sorted(glob.glob(os.path.join(work, "D", "*.frq")))
size = sum(os.path.getsize(f) for f in files)
def run(args):
    t = time.perf_counter()
    subprocess.run(["taskset", "-c", core] + args, cwd=work, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - t
def peak_kb(args):
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + args, cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    return int(r.stderr.strip().splitlines()[-1])
run(["cat"] + files)  # into the page cache
cat, rep = [], []
month = ["./tirvarep", "01.01.2024", "31.01.2024"]
for _ in range(runs):
    cat.append(run(["cat"] + files))
    rep.append(run(month))
day_kb, month_kb = peak_kb(["./tirvarep", "15.01.2024"]), peak_kb(month)
lo, mid = min(rep) / min(cat), statistics.median(rep) / statistics.median(cat)
print(f"31 dense days: {size / 1e6:.0f} MB; {runs} runs each on core {core}, min / median")
print(f"cat:      {min(cat):6.3f} / {statistics.median(cat):6.3f} s")
print(f"tirvarep: {min(rep):6.3f} / {statistics.median(rep):6.3f} s ({lo:.1f} / {mid:.1f} x cat)")
print(f"peak memory: one day {day_kb} kB, the month {month_kb} kB")
ok = mid <= 2.0 and month_kb <= day_kb * 1.1
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
