#!/usr/bin/env bash
# tirvatsr --metrics as a monitoring system meets it: a page promtool accepts, values
# that match what the recorder answers and wrote, refusals of anything but GET /metrics,
# and a flood of idle connections and garbage that leaves recording and the multiplex
# socket alone.
# Usage: tsr_metrics.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
tsr=$bin/tirvatsr
e2e_begin tm
inst=$work/inst
mkdir -p "$inst"
at_exit '"$tsr" --stop --dir "$inst" >/dev/null 2>&1'
get() { python3 - "$1" <<'PY'
import sys, urllib.request
try:
    with urllib.request.urlopen(sys.argv[1], timeout=20) as r:
        sys.stdout.write(r.read().decode())
except urllib.error.HTTPError as e:
    print("HTTP %d" % e.code)
PY
}
value() { awk -v n="$1" '$1 == n { print $2 }' "$work/page"; }

# Wrong addresses are a wrong command line; a port that is taken stops the start.
for bad in 0 70000 localhost:9101 "[::1]9101"; do
  set +e
  "$tsr" --dir "$inst" --metrics "$bad" 2>/dev/null
  rc=$?
  set -e
  [ $rc -eq 2 ] || fail "--metrics $bad: status $rc"
done

# A constant mains from a one-reading day file: 20000 us, 50 Hz.
printf '\0\0\0\0\x20\x4e' >"$work/const.frq"
port=$(free_port)
"$tsr" --dir "$inst" --source "replay:$work/const.frq" --metrics "$port" --flush-ms 60000 --detach 2>"$work/start.err" ||
  fail "start: $(cat "$work/start.err")"
grep -q "metrics at http://127.0.0.1:$port/metrics" "$work/start.err" || fail "no metrics line: $(cat "$work/start.err")"
set +e
"$tsr" --dir "$work" --metrics "$port" 2>"$work/taken.err"
rc=$?
set -e
[ $rc -eq 2 ] && grep -q "cannot serve metrics on 127.0.0.1:$port" "$work/taken.err" || fail "port taken: $rc $(cat "$work/taken.err")"
[ ! -e "$work/.tirvatsr.sock" ] || fail "a recorder that could not start left its socket"

url=http://127.0.0.1:$port/metrics
get "$url" >"$work/page"
promtool check metrics <"$work/page" >"$work/promtool.out" 2>&1 || fail "promtool: $(cat "$work/promtool.out")"
[ "$("$tsr" --call 01 --dir "$inst")" = "AL=FF BX=4E20 CX=0000" ] || fail "reading"
[ "$(value tirva_frequency_hz)" = 50 ] || fail "frequency $(value tirva_frequency_hz)"
[ "$(value tirva_voltage_present)" = 1 ] || fail "voltage"
[ "$(value tirva_recording_on)" = 1 ] || fail "recording on"

# After a flush the counters and the day file agree with what is on disk.
"$tsr" --call 1A --dir "$inst" >/dev/null  # recording off: nothing more is recorded
"$tsr" --call 03 --dir "$inst" >/dev/null
get "$url" >"$work/page"
day=$(ls "$inst/D")
bytes=$(stat -c %s "$inst/D/$day")
[ "$bytes" -gt 0 ] || fail "nothing written"
[ "$(value tirva_recording_on)" = 0 ] || fail "recording off"
[ "$(value tirva_day_file_bytes)" = "$bytes" ] || fail "day file $(value tirva_day_file_bytes), on disk $bytes"
[ "$(value tirva_readings_written_total)" = $((bytes / 6)) ] || fail "written $(value tirva_readings_written_total)"
[ "$(value tirva_readings_recorded_total)" = $((bytes / 6)) ] || fail "recorded $(value tirva_readings_recorded_total)"
[ "$(value tirva_readings_pending)" = 0 ] || fail "pending"
[ "$(value tirva_last_write_ok)" = 1 ] || fail "write ok"
"$tsr" --call 1B --dir "$inst" >/dev/null

# Only GET /metrics.
[ "$(get "http://127.0.0.1:$port/")" = "HTTP 404" ] || fail "/ answered"
code=$(python3 -c "
import urllib.request, urllib.error
try: urllib.request.urlopen(urllib.request.Request('$url', data=b'x', method='POST'), timeout=20)
except urllib.error.HTTPError as e: print(e.code)")
[ "$code" = 405 ] || fail "POST: $code"

# The flood: hundreds of idle connections and of garbage requests while the programs
# keep calling; every call is answered and recording goes on.
python3 - "$port" "$tsr" "$inst" <<'PY' || fail "flood"
import os, socket, subprocess, sys
port, tsr, inst = int(sys.argv[1]), sys.argv[2], sys.argv[3]
held = []
for i in range(400):
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
    except OSError:
        continue
    if i % 2:
        try:
            s.sendall(os.urandom(3000) if i % 4 == 1 else b"GET /metrics HTTP/1.1\r\nHost: x\r\n" + b"X: " + b"a" * 60000)
        except OSError:
            pass
    held.append(s)
def call(fn):
    return subprocess.run([tsr, "--call", fn, "--dir", inst], capture_output=True, text=True).stdout.strip()
for _ in range(20):
    if not call("00").startswith("AL=FF"):
        sys.exit("multiplex call unanswered during the flood")
if not call("01").startswith("AL=FF BX=4E20"):
    sys.exit("reading during the flood: " + call("01"))
for s in held:
    s.close()
PY
"$tsr" --call 03 --dir "$inst" >/dev/null
[ "$(stat -c %s "$inst/D/$day")" -gt "$bytes" ] || fail "recording stopped during the flood"
get "$url" >"$work/page"
promtool check metrics <"$work/page" >/dev/null 2>&1 || fail "page after the flood"
"$tsr" --stop --dir "$inst" >/dev/null 2>&1 || fail "stop"
echo "tsr_metrics: ok"
