#!/usr/bin/env bash
# CPU time of tirvatsr at its fastest rate (a reading every 20 ms cycle, every one
# recorded) over about 20 s, read from /proc/PID/schedstat (ns; /proc/PID/stat's
# utime + stime when there is none); also with a client polling it
# the way tirvamgr's idle loop does (functions 1Ch and 02h, 200 calls a second).
# Usage: bench/tsr_cpu.sh [BIN_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build/bin}
secs=${2:-20}
tsr=$bin/tirvatsr
work=$(mktemp -d /tmp/tirva-bench-cpu.XXXXXX)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
hz=$(getconf CLK_TCK)
# Deviation 0, rates 1 and 1, no noise cut.
"$tsr" --write-ini "$work/TIRVA_.INI" --param rateOutCycles=1 --param rateInCycles=1

cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    awk '{print $1}' "/proc/$1/schedstat"
  else
    awk -v hz="$hz" '{printf "%.0f", ($14 + $15) * 1e9 / hz}' "/proc/$1/stat"
  fi
}

measure() {  # $1 = label, $2 = 1 to poll while measuring
  "$tsr" --dir "$work" 2>/dev/null &
  pid=$!
  for _ in $(seq 100); do "$tsr" --call 00 --dir "$work" >/dev/null 2>&1 && break; sleep 0.05; done
  local t0 c0 t1 c1 poller=
  if [ "$2" = 1 ]; then
    python3 - "$work/.tirvatsr.sock" "$secs" <<'PY' &
import socket, struct, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
end = time.monotonic() + float(sys.argv[2]) + 1
seq = 0
while time.monotonic() < end:
    for fn in (0x1C, 0x02):
        seq = (seq + 1) & 0xFF
        s.sendall(struct.pack('<BBBBHH', 0xD8, ord('Q'), seq, fn, 0, 0))
        s.recv(8)
    time.sleep(0.01)
PY
    poller=$!
  fi
  t0=$(date +%s.%N)
  c0=$(cpu_ns "$pid")
  sleep "$secs"
  c1=$(cpu_ns "$pid")
  t1=$(date +%s.%N)
  [ -n "$poller" ] && wait "$poller" 2>/dev/null || true
  kill -TERM "$pid"
  wait "$pid" || true
  pid=
  awk -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" -v l="$1" \
    'BEGIN { printf "%-34s %6.3f s CPU in %5.1f s = %5.2f %% of a core\n", l, c / 1e9, t1 - t0, 100 * c / 1e9 / (t1 - t0) }'
}

measure "recording every cycle" 0
measure "every cycle, polled 200 calls/s" 1
records=$(( $(cat "$work"/D/*.frq | wc -c) / 6 ))
echo "readings recorded: $records"
