#!/usr/bin/env bash
# tirvatsr --metrics as a monitoring system meets it: a page promtool accepts, values
# that match what the recorder answers and wrote, refusals of what is not served, a
# flood of idle connections and garbage that leaves recording and the multiplex socket
# alone, and the counters of a live input's troubles.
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
[ "$(value tirva_frequency_hertz)" = 50 ] || fail "frequency $(value tirva_frequency_hertz)"
[ "$(value tirva_frequency_hz)" = 50 ] || fail "the frequency's old name $(value tirva_frequency_hz)"
[ "$(value tirva_voltage_present)" = 1 ] || fail "voltage"
[ "$(value tirva_recording_on)" = 1 ] || fail "recording on"
# A steady 50 Hz: no change of frequency, a grid clock that keeps time, and the same
# lowest and highest reading since the last page (none between two pages in a row).
rocof_known() { get "$url" >"$work/page" && [ "$(value tirva_rocof_hertz_per_second)" = 0 ]; }
wait_until 10 rocof_known || fail "RoCoF $(value tirva_rocof_hertz_per_second)"
[ "$(value tirva_grid_time_deviation_seconds)" = 0 ] || fail "grid time $(value tirva_grid_time_deviation_seconds)"
sleep 0.3
get "$url" >"$work/page"
[ "$(value tirva_frequency_lowest_hertz) $(value tirva_frequency_highest_hertz)" = "50 50" ] ||
  fail "extremes $(value tirva_frequency_lowest_hertz) $(value tirva_frequency_highest_hertz)"
get "$url" >"$work/page"
[ "$(value tirva_frequency_lowest_hertz)" = NaN ] || [ "$(value tirva_frequency_lowest_hertz)" = 50 ] ||
  fail "extremes after a page: $(value tirva_frequency_lowest_hertz)"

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

# Only GET and HEAD, of the pages there are.
[ "$(get "http://127.0.0.1:$port/nowhere")" = "HTTP 404" ] || fail "/nowhere answered"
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
# A serial sensor over a pty, under a stable name as udev gives one: its garbage lines,
# the device pulled and plugged in again are counted on the page.
mkdir -p "$work/serial"
port=$(free_port)
python3 - "$tsr" "$work/serial" "$port" "$work/page" <<'PY' || fail "serial sensor: $(cat "$work/serial.err" 2>/dev/null)"
import os, pty, signal, subprocess, sys, termios, time, urllib.request
tsr, inst, port, page = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
link = inst + "/ttySENSOR"
url = "http://127.0.0.1:%s/metrics" % port

def plug():
    master, slave = pty.openpty()
    os.symlink(os.ttyname(slave), link + ".new")
    os.rename(link + ".new", link)
    os.close(slave)
    return master

def unplug(master):  # the name goes with the device
    os.close(master)
    os.unlink(link)

def until(what, test):  # the wait only guards against a hang
    for _ in range(400):
        if test():
            return
        time.sleep(0.05)
    sys.exit("never " + what)

def opened(master):  # the recorder set its end up: no line editing
    return not termios.tcgetattr(master)[3] & termios.ICANON

def scraped():
    try:
        with urllib.request.urlopen(url, timeout=20) as r:
            text = r.read().decode()
    except OSError:
        return {}
    open(page, "w").write(text)
    return {l.split()[0]: l.split()[1] for l in text.splitlines() if not l.startswith("#")}

def shows(name, value):
    return lambda: scraped().get(name) == value

def run():
    global master
    until("opened", lambda: opened(master))
    # A live input's counters are there from its first reading on, at 0.
    until("the input's counters", lambda: "tirva_input_losses_total" in scraped())
    counters = scraped()
    for name in ("tirva_serial_garbage_lines_total", "tirva_input_losses_total", "tirva_input_reopens_total",
                 "tirva_capture_overruns_total"):
        if counters.get(name) != "0":
            sys.exit("at the start %s is %s" % (name, counters.get(name)))
    if "tirva_signal_level_ratio" in counters:
        sys.exit("a serial sensor has no signal level to show")
    for line in (b"20001.7", b"hello", b"20001.7", b"\xff\xfe", b"20001.7"):
        os.write(master, line + b"\n")
        time.sleep(0.02)
    until("2 garbage lines", shows("tirva_serial_garbage_lines_total", "2"))
    unplug(master)
    until("1 loss", shows("tirva_input_losses_total", "1"))
    if scraped().get("tirva_input_reopens_total") != "0":
        sys.exit("reopened while unplugged")
    master = plug()
    until("opened again", lambda: opened(master))
    until("1 reopen", shows("tirva_input_reopens_total", "1"))
    recorder.send_signal(signal.SIGTERM)
    if recorder.wait(20) != 0:
        sys.exit("exit status after SIGTERM")

master = plug()
recorder = subprocess.Popen([tsr, "--dir", inst, "--source", "serial:" + link + ":115200", "--metrics", port],
                            stdout=subprocess.DEVNULL, stderr=open(inst + "/../serial.err", "w"))
try:
    run()
finally:
    if recorder.poll() is None:
        recorder.kill()
PY
promtool check metrics <"$work/page" >"$work/promtool.out" 2>&1 || fail "serial page, promtool: $(cat "$work/promtool.out")"
grep -q "2 lines that were no reading skipped, the input reopened once" "$work/serial.err" ||
  fail "the stop line: $(cat "$work/serial.err")"
echo "tsr_metrics: ok"
