#!/usr/bin/env bash
# What the metrics page costs: CPU of tirvatsr (default parameters, simulated mains)
# over SECONDS without --metrics, then with a real Prometheus server on loopback scraping
# /metrics every second. The target: the scraped recorder stays under 1 % of a core.
# CPU of every thread, the HTTP server's too, from /proc/PID/task/*/schedstat (ns;
# /proc/PID/stat's utime + stime when there is none).
# Usage: bench/tsr_metrics_cpu.sh [BIN_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build/bin}
secs=${2:-30}
tsr=$bin/tirvatsr
work=$(mktemp -d /tmp/tirva-bench-metrics.XXXXXX)
pid= server=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
hz=$(getconf CLK_TCK)
# What lib/prometheus.sh takes from the end-to-end harness; cleanup ends the server.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
need() { command -v "$1" >/dev/null || { echo "$1 is needed (scripts/install-deps.sh)"; exit 2; }; }
at_exit() { :; }
. "$here/tests/e2e/lib/prometheus.sh"
cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {printf "%.0f", ns}'
  else
    awk -v hz="$hz" '{printf "%.0f", ($14 + $15) * 1e9 / hz}' "/proc/$1/stat"
  fi
}
scrapes() {  # successful scrapes Prometheus made of the recorder so far
  python3 - "$1" <<'PY'
import json, sys, urllib.parse, urllib.request
try:
    q = urllib.parse.urlencode({"query": 'count_over_time(up{job="tirva"}[1h])'})
    with urllib.request.urlopen("http://127.0.0.1:%s/api/v1/query?%s" % (sys.argv[1], q), timeout=10) as r:
        res = json.load(r)["data"]["result"]
    print(res[0]["value"][1] if res else 0)
except OSError:
    print(0)
PY
}

measure() {  # $1 = label, further arguments go to tirvatsr
  local label=$1
  shift
  "$tsr" --dir "$work" "$@" 2>/dev/null &
  pid=$!
  for _ in $(seq 100); do "$tsr" --call 00 --dir "$work" >/dev/null 2>&1 && break; sleep 0.05; done
  sleep 3  # Prometheus's first scrapes, the recorder's first flush
  local t0 c0 t1 c1
  t0=$(date +%s.%N)
  c0=$(cpu_ns "$pid")
  sleep "$secs"
  c1=$(cpu_ns "$pid")
  t1=$(date +%s.%N)
  kill -TERM "$pid"
  wait "$pid" || true
  pid=
  awk -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" -v l="$label" \
    'BEGIN { printf "%-36s %6.3f s CPU in %5.1f s = %5.2f %% of a core\n", l, c / 1e9, t1 - t0, 100 * c / 1e9 / (t1 - t0) }'
}

measure "recorder without metrics"

port=$(free_port)
api=$(free_port)
prometheus_start "$port" "$api"
measure "recorder scraped every second" --metrics "$port"
echo "scrapes Prometheus made: $(scrapes "$api") (target under 1 % of a core with scrapes every second)"
