#!/usr/bin/env bash
# The simulated grids over weeks of --make-history, judged from the day files alone:
# grid time (each reading a cycle: 20 ms of grid time against its period of true time),
# the correction days and their sign against grid time at their start, and the dips
# below 49.8 Hz and swings above 50.2 Hz a day. Grid time starts on time (0 s).
# Usage: bench/sim_grid.sh [BIN_DIR] [DAYS] [PROFILES...]   (default 56 days, sim sim:gb)
# Needs DAYS x 26 MB of disk for a moment.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build/bin}
days=${2:-56}
shift 2 2>/dev/null || shift $#
profiles=("${@:-sim:1}")
[ $# -gt 0 ] || profiles=(sim:1 sim:gb:1)
work=$(mktemp -d /tmp/tirva-bench-grid.XXXXXX)
trap 'rm -rf "$work"' EXIT
for p in "${profiles[@]}"; do
  rm -rf "$work/D"
  "$bin/tirvatsr" --dir "$work" --make-history "$days" --source "$p" 2>/dev/null
  python3 - "$work/D" "$p" <<'PY'
import os, sys
d, profile = sys.argv[1], sys.argv[2]
NOMINAL_US, NO_VOLTAGE = 20000.0, 0xFFFF
LOW_US, HIGH_US = 1e6 / 49.8, 1e6 / 50.2
DIP_APART = 50 * 600  # readings: dips closer than 10 min are one
grid = 0.0
path, corrections, wrong, dips, high_s, counts = [], 0, 0, 0, 0, []
for name in sorted(os.listdir(d)):
    with open(os.path.join(d, name), "rb") as f:
        periods = memoryview(f.read()).cast("H")[2::3]
    at_start = grid
    n = s = 0
    last_dip = -DIP_APART
    for i, p in enumerate(periods):
        if p == NO_VOLTAGE:
            continue
        n += 1
        s += p
        if p > LOW_US:
            if i - last_dip >= DIP_APART:
                dips += 1
            last_dip = i
        elif p < HIGH_US:
            high_s += 1
    counts.append(len(periods))
    grid += n * NOMINAL_US * 1e-6 - s * 1e-6
    mean_dev = 1e6 * n / s - 50.0
    if abs(mean_dev) > 0.006:
        corrections += 1
        # A correction leads grid time back: below 50 Hz when it is ahead.
        wrong += not (abs(at_start) > 20 and (mean_dev < 0) == (at_start > 0))
    path.append(grid)
days = len(path)
print(f"{profile}: {days} days, readings a day {min(counts)} to {max(counts)}")
print(f"  grid time from {min(path):+.1f} s to {max(path):+.1f} s, {sum(abs(g) > 30 for g in path)} days ending beyond 30 s")
# On the British grid a day's swings alone move its mean that far: there the figure
# counts those days too.
print(f"  days with a mean off by over 6 mHz {corrections}, of them not leading grid time back {wrong}")
print(f"  dips below 49.8 Hz {dips} ({dips / days:.2f} a day), cycles above 50.2 Hz {high_s / days:.1f} a day")
PY
done
