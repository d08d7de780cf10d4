#!/usr/bin/env bash
# How soon the service program's wait text reaches a real terminal (tmux) during a long
# day-file search, and how long the search itself takes: the program's terminal output
# is time-stamped as it arrives. Usage: bench/wait_text_latency.sh [BIN_DIR] [MILLION_RECORDS]
# (target: "Ждите..." within 100 ms of the Enter that starts the search: one busy frame of 50 ms)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build/bin}
records=$(( ${2:-30} * 1000000 ))
[ -x "$bin/tirvamgr" ] || { echo "missing $bin/tirvamgr"; exit 1; }
work=$(mktemp -d /tmp/waitbenchXXXXXX)
sock=wait_bench_$$
T() { tmux -L "$sock" "$@"; }
trap 'T kill-server 2>/dev/null; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"; rm -rf "$work"' EXIT

cp "$bin/tirvamgr" "$work/"
mkdir "$work/D"
day="$work/D/$(date +%Y%m%d).frq"
printf '\xe8\x03\x00\x00\x84\x4e' > "$day"   # one reading that passes, then empty records
truncate -s $((6 * records)) "$day"
cat > "$work/stamp.py" <<'PY'
import os, sys, time
out = open(sys.argv[1], "w")
while True:
    b = os.read(0, 65536)
    if not b: break
    out.write("%.6f %s\n" % (time.monotonic(), b.hex()))
    out.flush()
PY
T -f /dev/null new-session -d -x 80 -y 25 "cd $work && exec ./tirvamgr"
T set -s escape-time 25
until T capture-pane -p | grep -q 'TIRVATSR.COM'; do sleep 0.05; done
T send-keys Enter
until T capture-pane -p | grep -q 'F1 - Справка'; do sleep 0.05; done
T send-keys Enter
until T capture-pane -p | grep -q 'Просмотр журнала'; do sleep 0.05; done
sleep 0.3
T pipe-pane -o "python3 $work/stamp.py $work/stamps"
sleep 0.2
t0=$(python3 -c 'import time; print("%.6f" % time.monotonic())')
T send-keys Enter
until T capture-pane -p | grep -q '49.751' && ! T capture-pane -p | grep -q 'Ждите'; do sleep 0.02; done
T pipe-pane
python3 - "$work/stamps" "$t0" "$records" <<'PY'
import sys
stamps, t0, n = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
lines = [l.split() for l in open(stamps)]
text = "Ждите".encode().hex()
wait = next(float(t) for t, b in lines if text in b)
last = float(lines[-1][0])
print("records searched: %d (twice)" % n)
print("Enter to \"Ждите...\" on the terminal: %.0f ms" % ((wait - t0) * 1000))
print("Enter to the complete table: %.0f ms" % ((last - t0) * 1000))
PY
