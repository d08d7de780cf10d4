#!/usr/bin/env bash
# /api/day of a dense day (a reading every mains period, 4.3 M readings) from a running
# tirvatsr --metrics, against `tirvaplt --png` of the same day: both read the whole day
# file into min/max columns. Minimum of interleaved runs (the machine may be shared),
# files in the page cache. Passes when /api/day takes at most 2 x tirvaplt --png.
# Usage: bench/web_day_bench.sh [build-dir] [runs]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
runs=${2:-9}
bin="$build/bin"
for b in bench_dense_day_files tirvaplt tirvatsr; do
  [ -x "$bin/$b" ] || { echo "build $bin/$b first"; exit 2; }
done
work=$(mktemp -d /tmp/wdXXXXXX)
trap '"$bin/tirvatsr" --stop --dir "$work" >/dev/null 2>&1; rm -rf "$work"' EXIT
mkdir "$work/D"
cp "$bin/tirvaplt" "$work/"
"$bin/bench_dense_day_files" "$work/D" 20240115 2 >/dev/null
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$bin/tirvatsr" --dir "$work" --source sim --metrics "$port" --detach 2>/dev/null
python3 - "$work" "$port" "$runs" <<'PY'
import json, os, subprocess, sys, time, urllib.request
work, port, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
day = f"{work}/D/20240115.frq"
records = os.path.getsize(day) // 6
url = f"http://127.0.0.1:{port}/api/day?date=2024-01-15&columns=1200"

def api():
    t = time.perf_counter()
    with urllib.request.urlopen(url, timeout=60) as r:
        body = r.read()
    took = (time.perf_counter() - t) * 1000
    d = json.loads(body)
    assert d["readings"] == records, (d["readings"], records)
    return took

def plot():
    t = time.perf_counter()
    subprocess.run([f"{work}/tirvaplt", "15/01/2024", "00:00:00", "15/01/2024", "24:00:00", "50.2", "49.8",
                    "--png", f"{work}/day.png"], check=True, cwd=work)
    return (time.perf_counter() - t) * 1000

api(), plot()  # both files in the page cache
a, p = [], []
for _ in range(runs):
    a.append(api())
    p.append(plot())
ratio = min(a) / min(p)
print(f"dense day, {records} readings ({records * 6 / 1e6:.1f} MB)")
print(f"  /api/day, 1200 columns: min {min(a):.1f} ms, median {sorted(a)[len(a) // 2]:.1f} ms")
print(f"  tirvaplt --png:         min {min(p):.1f} ms, median {sorted(p)[len(p) // 2]:.1f} ms")
print(f"  ratio {ratio:.2f} (target <= 2)")
sys.exit(0 if ratio <= 2 else 1)
PY
