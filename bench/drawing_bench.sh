#!/usr/bin/env bash
# tirvadrw on a dense day (4 320 000 readings, one every 20 ms) against tirvaplt --png of
# the same day, both run as programs from one installation folder, in pairs (one run of
# each in turn, so that both meet the same machine): minimum and median of the runs.
# Usage: bench/drawing_bench.sh [build-dir] [pairs]. Passes when the drawing takes at most
# as long as the graph's picture (median) and its SVG stays under 1 MB.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
pairs=${2:-15}
for p in tirvadrw tirvaplt; do [ -x "$build/bin/$p" ] || { echo "build $build/bin/$p first"; exit 2; }; done
work=$(mktemp -d /tmp/drawing_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/D"
cp "$build/bin/tirvadrw" "$build/bin/tirvaplt" "$work/"
python3 - "$work" "$pairs" <<'PY'
import os, random, statistics, struct, subprocess, sys, time
work, pairs = sys.argv[1], int(sys.argv[2])
n = 4320000
random.seed(1997)
# A wandering frequency with excursions past both thresholds and two spans of lost voltage.
period, recs = 20000.0, []
for i in range(n):
    period += random.gauss(0, 0.4) - (period - 20000.0) * 0.0005
    p = 0xFFFF if 1500000 <= i < 1500500 or 3000000 <= i < 3000050 else int(period)
    recs.append(struct.pack("<IH", i * 1573040 // n, p))
with open(os.path.join(work, "D", "19971025.frq"), "wb") as f:
    f.write(b"".join(recs))
del recs

def run(args):
    t = time.perf_counter()
    subprocess.run(args, cwd=work, check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - t) * 1000

graph_args = ["./tirvaplt", "25/10/1997", "00:00:00", "25/10/1997", "24:00:00", "50.00", "49.20",
              "--png", os.path.join(work, "day.png")]
drawing_args = ["./tirvadrw", "25.10.1997", "1572998", "0", "50500", "46996"]
graph, drawing = [], []
for _ in range(pairs):
    graph.append(run(graph_args))
    drawing.append(run(drawing_args))
svg = os.path.getsize(os.path.join(work, "D", "19971025_0000-2400.svg"))
pdf = os.path.getsize(os.path.join(work, "D", "19971025_0000-2400.pdf"))
lo, mid = min(drawing) / min(graph), statistics.median(drawing) / statistics.median(graph)
print(f"dense day: {n} readings, {n * 6 / 1e6:.1f} MB; {pairs} pairs of runs, min / median")
print(f"tirvaplt --png: {min(graph):6.1f} / {statistics.median(graph):6.1f} ms")
print(f"tirvadrw:       {min(drawing):6.1f} / {statistics.median(drawing):6.1f} ms ({lo:.2f} / {mid:.2f} x)")
print(f"SVG {svg / 1024:.0f} kB, PDF {pdf / 1024:.0f} kB")
ok = mid <= 1.0 and svg < 1 << 20
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
