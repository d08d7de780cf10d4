#!/usr/bin/env bash
# A fleet through one mosquitto into one PostgreSQL on this machine: SITES simulated
# sites (tirvahub-load, which speaks the recorders' messages: one batch a second per
# site, sent again until acknowledged) at RATE readings a second each, for SECONDS.
# Prints the readings lost (made minus the rows PostgreSQL holds, counted), the delay
# from a reading's moment to the collector's acknowledgement after its commit (p50, p99),
# the collector's CPU and PostgreSQL's disk, both per site-day.
# Usage: bench/fleet_hub.sh [BIN_DIR] [SECONDS] [SITES] [RATE]   (defaults: 60 s, 1000, 50)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$here/build/bin}" && pwd)
secs=${2:-60}
sites=${3:-1000}
rate=${4:-50}
work=$(mktemp -d /tmp/tirva-bench-fleet.XXXXXX)
chmod 755 "$work"
. "$here/tests/e2e/lib/fleet.sh"
hub=""
trap '[ -z "$hub" ] || kill "$hub" 2>/dev/null; broker_stop; db_stop; rm -rf "$work"' EXIT
hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

bport=$(free_port)
broker_start "$bport"
db_start "$(free_port)"
"$bin/tirvahub" --mqtt "mqtt://127.0.0.1:$bport/bench" --db "$db" --id bench-hub >"$work/hub.log" 2>&1 &
hub=$!
sleep 1
size0=$(sql "SELECT pg_database_size(current_database())")
cpu0=$(cpu_ticks "$hub")
"$bin/tirvahub-load" --mqtt "mqtt://127.0.0.1:$bport/bench" --sites "$sites" --rate "$rate" --seconds "$secs" \
  --drain 120 >"$work/load.out" || true
cpu1=$(cpu_ticks "$hub")
sql "CHECKPOINT" >/dev/null
size1=$(sql "SELECT pg_database_size(current_database())")
made=$(awk '/readings made/ { print $3 }' "$work/load.out")
stored=$(sql "SELECT count(*) FROM readings")
p50=$(awk '/p50/ { print $(NF-4) }' "$work/load.out")
p99=$(awk '/p99/ { print $(NF-2) }' "$work/load.out")
python3 - "$sites" "$rate" "$secs" "$made" "$stored" "$p50" "$p99" "$cpu0" "$cpu1" "$hz" "$size0" "$size1" <<'PY'
import sys
sites, rate, secs, made, stored, p50, p99, c0, c1, hz, s0, s1 = map(float, sys.argv[1:])
site_days = sites * secs / 86400
lost = made - stored
print(f"fleet: {int(sites)} sites x {int(rate)} readings/s for {int(secs)} s: {int(made)} readings made, {int(stored)} stored")
print(f"  lost {int(lost)} ({100 * lost / made:.4f} %; target <= 0.01 %)")
print(f"  delay reading -> committed and acknowledged: p50 {int(p50)} ms, p99 {int(p99)} ms (target p99 <= 2000 ms)")
cpu = (c1 - c0) / hz
print(f"  collector CPU {cpu:.1f} s = {100 * cpu / secs:.0f} % of a core, {cpu / site_days:.0f} CPU-s per site-day")
print(f"  PostgreSQL disk {(s1 - s0) / 1e6:.0f} MB = {(s1 - s0) / site_days / 1e6:.1f} MB per site-day")
PY
