#!/usr/bin/env bash
# Short runs of the programs beside `cat` of the same day file, from a demo installation
# in the temporary folder: a day view of tirvaplt (--png), TIRVAEXP of one day, tirvadrw
# of one day. Runs are paired (a program, then cat), so both meet the same machine; min
# and median of each, and how many folders each program had the kernel watch (strace,
# when it is there). What a program spends beyond cat here is mostly starting and ending:
# the folder cache's watches once cost a grace period of the kernel at every exit.
# Usage: bench/exit_stall.sh [build-dir] [runs]. Passes when no program watches a folder
# it only walks through (at most one: the D folder a program searches).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-31}
for p in tirvaplt TIRVAEXP tirvadrw tirvatsr; do
  [ -x "$build/bin/$p" ] || { echo "build $build/bin/$p first"; exit 2; }
done
demo=$(mktemp -d /tmp/exitXXXXXX)  # 8.3, as an installation folder would be
trap 'rm -rf "$demo"' EXIT
rmdir "$demo"
bash "$here/scripts/make-demo.sh" "$demo" "$build" >/dev/null 2>&1
python3 - "$demo" "$runs" <<'PY'
import glob, os, re, shutil, statistics, subprocess, sys, time
demo, runs = sys.argv[1], int(sys.argv[2])
day = sorted(glob.glob(os.path.join(demo, "D", "*.frq")))[-2]  # a whole day
name = os.path.basename(day)[:8]
dd, mm, yyyy = name[6:8], name[4:6], name[0:4]
programs = {
    "tirvaplt day": ["./tirvaplt", f"{dd}/{mm}/{yyyy}", "00:00:00", f"{dd}/{mm}/{yyyy}", "24:00:00",
                     "50.20", "49.80", "--png", os.path.join(demo, "day.png")],
    "TIRVAEXP day": ["./TIRVAEXP", os.path.join("D", name)],
    "tirvadrw day": ["./tirvadrw", f"{dd}.{mm}.{yyyy}", "1572998", "0", "50200", "49800"],
}
null = open(os.devnull, "wb")

def run(argv):
    t = time.perf_counter()
    subprocess.run(argv, cwd=demo, stdout=null, stderr=null, check=True)
    return (time.perf_counter() - t) * 1000

def watches(argv):
    if not shutil.which("strace"):
        return None
    r = subprocess.run(["strace", "-f", "-e", "trace=inotify_add_watch", *argv], cwd=demo,
                       stdout=null, stderr=subprocess.PIPE, text=True)
    return sorted(set(re.findall(r'inotify_add_watch\(\d+, "([^"]*)"', r.stderr)))

ok = True
print(f"programs against cat of one day file ({os.path.getsize(day)} bytes), {runs} paired runs, ms")
print(f"  {'program':14} {'min':>6} {'median':>7} {'p90':>6} {'cat min':>8} {'cat med':>8} {'cat p90':>8}  watched folders")
for label, argv in programs.items():
    own, cat = [], []
    for _ in range(runs):
        own.append(run(argv))
        cat.append(run(["cat", day]))
    w = watches(argv)
    ok &= w is None or len(w) <= 1
    shown = "?" if w is None else (", ".join(os.path.relpath(p, demo) if p.startswith(demo) else p for p in w) or "none")
    p90 = lambda x: statistics.quantiles(x, n=10)[-1]
    print(f"  {label:14} {min(own):6.1f} {statistics.median(own):7.1f} {p90(own):6.1f} {min(cat):8.1f} "
          f"{statistics.median(cat):8.1f} {p90(cat):8.1f}  {shown}")
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
