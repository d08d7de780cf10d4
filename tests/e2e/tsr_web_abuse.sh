#!/usr/bin/env bash
# tirvatsr --metrics tried as an attacker would, in bounded loops on loopback: bursts of
# 5000 connections, slowloris from 127.0.0.2 and 127.0.0.3, 200 live clients, garbage
# (lib/web_abuse.py). Meanwhile /metrics answers within a second and the multiplex link
# answers; afterwards the day file of the time has no gap.
# Usage: tsr_web_abuse.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
need python3
tsr=$bin/tirvatsr
e2e_begin twa
inst=$work/inst
mkdir -p "$inst"
at_exit '"$tsr" --stop --dir "$inst" >/dev/null 2>&1'
port=$(free_port)
"$tsr" --dir "$inst" --source sim --metrics "$port" --flush-ms 500 --detach 2>"$work/start.err" ||
  fail "start: $(cat "$work/start.err")"
python3 "$lib/web_abuse.py" "$port" "$tsr" "$inst" || fail_later "the server under abuse"
"$tsr" --call 03 --dir "$inst" >/dev/null || fail "flush"
# A reading every cycle (no TIRVA_.INI): consecutive readings are at most a few timer
# ticks (55 ms each) apart, also while the server was under attack.
python3 - "$inst/D" <<'PY' || fail_later "gap in the day file"
import os, struct, sys
worst = 0
for name in sorted(os.listdir(sys.argv[1])):
    data = open(os.path.join(sys.argv[1], name), "rb").read()
    ticks = [t for (t, _) in struct.iter_unpack("<IH", data[: len(data) // 6 * 6])]
    worst = max([worst] + [b - a for a, b in zip(ticks, ticks[1:])])
print("longest step between readings: %d ticks (%.2f s)" % (worst, worst * 65536 / 1193180))
sys.exit(0 if worst <= 5 else 1)
PY
e2e_end "tsr_web_abuse: ok"
