#!/usr/bin/env bash
# load_columns on a month of dense day files against cat of the same files, side by side.
# Usage: bench/graph_load_bench.sh [build-dir]. Passes when the load takes at most 1.3 x cat
# and the resident size does not grow with the range (a month against a day).
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
bin="$build/bin/bench_graph_load_bench"
[ -x "$bin" ] || { echo "build $bin first"; exit 2; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bin" --benchmark_format=json >"$json"
python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
def median(name):
    return next(r for r in runs if r["name"].startswith(name) and r.get("aggregate_name") == "median")
cat = median("BM_CatMonth")["real_time"]
load = median("BM_LoadColumnsMonth")
day = next(r for r in runs if r["name"].startswith("BM_LoadColumnsDay") and r.get("run_type") == "iteration")
ratio = load["real_time"] / cat
print(f"cat of 31 dense day files: {cat:.1f} ms")
print(f"load_columns, month view:  {load['real_time']:.1f} ms ({ratio:.2f} x cat), {load['records']:.0f} records")
print(f"load_columns, day view:    {day['real_time']:.1f} ms")
print(f"resident growth: month {load['resident_growth_kB']:.0f} kB, day {day['resident_growth_kB']:.0f} kB")
ok = ratio <= 1.3 and load["resident_growth_kB"] < 1024
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
