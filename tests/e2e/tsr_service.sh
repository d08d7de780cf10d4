#!/usr/bin/env bash
# tirvatsr under systemd, without systemd: the installed unit passes systemd-analyze
# verify and rates "OK" or better in its security check (where the tool is there), equals
# what --write-unit writes for the folder; without a source named it refuses to start
# with status 2, which the unit does not restart; a notification socket that this test listens on
# sees READY=1 only once the recorder answers, watchdog pings from the recording loop,
# and STOPPING=1 before it writes out and removes its socket; lines with the journal's
# priorities when stderr is the journal's stream.
# Usage: tsr_service.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
build=$(cd "$bin/.." && pwd)
e2e_begin sv
at_exit '"$work/inst/tirvatsr" --stop --dir "$work/inst" >/dev/null 2>&1'

# Two folders: a plain one, and one whose name needs quoting and escaping in a unit.
for inst in "$work/inst" "$work/my \$tirva%1"; do
  cmake --install "$build" --prefix "$inst" >/dev/null || fail "install into $inst"
  unit=$inst/tirvatsr.service
  [ -f "$unit" ] || fail "no unit in $inst"
  cp "$unit" "$work/installed.service"
  "$inst/tirvatsr" --write-unit >/dev/null || fail "--write-unit in $inst"
  cmp -s "$unit" "$work/installed.service" || fail "--write-unit differs from the installed unit in $inst"
  if command -v systemd-analyze >/dev/null; then
    systemd-analyze verify "$unit" >"$work/verify.out" 2>&1 || fail "verify $unit: $(cat "$work/verify.out")"
    # The exposure, 0.0 (closed) to 10.0; "OK" ends at 3.9, the unit aims at 3.0 at most.
    systemd-analyze security --offline=yes "$unit" >"$work/security.out" 2>&1
    level=$(sed -n 's/.*Overall exposure level for tirvatsr.service: \([0-9.]*\).*/\1/p' "$work/security.out")
    [ -n "$level" ] || fail "no exposure level: $(cat "$work/security.out")"
    awk -v l="$level" 'BEGIN { exit !(l <= 3.0) }' || fail "exposure $level: $(grep '✗' "$work/security.out")"
  else
    echo "tsr_service: no systemd-analyze, unit not verified"
  fi
done
unit=$work/inst/tirvatsr.service
grep -qx 'RestartPreventExitStatus=2' "$unit" || fail "a refused command line is restarted"
grep -qx 'EnvironmentFile=-'"$work/inst"'/tirvatsr.env' "$unit" || fail "no environment file"
grep -q '^TIRVA_SOURCE=' "$work/inst/tirvatsr.env" && fail "the installed settings name a source"
# The unit's command line as systemd runs it without TIRVA_SOURCE: an empty --source.
set +e
"$work/inst/tirvatsr" --dir "$work/inst" --source "" 2>"$work/nosource.err"
rc=$?
set -e
[ $rc -eq 2 ] || fail "no source: status $rc"
grep -qF "no source named: give --source, or set TIRVA_SOURCE in $work/inst/tirvatsr.env" "$work/nosource.err" ||
  fail "no source: $(cat "$work/nosource.err")"
[ -z "$(ls -A "$work/inst/D")" ] || fail "no source, yet D holds $(ls "$work/inst/D")"

python3 - "$work/notify.sock" "$bin/tirvatsr" "$work/inst" <<'PY'
import os, signal, socket, subprocess, sys

path, tsr, inst = sys.argv[1:4]
listener = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
listener.bind(path)
listener.settimeout(20)  # only against a hang: nothing here is timed

def fail(what):
    print("FAIL: " + what, file=sys.stderr)
    sys.exit(1)

def receive():
    try:
        return listener.recv(4096).decode()
    except socket.timeout:
        fail("no notification")

def answers():
    out = subprocess.run([tsr, "--call", "00", "--dir", inst], capture_output=True, text=True).stdout
    return out.startswith("AL=FF")

env = dict(os.environ, NOTIFY_SOCKET=path, WATCHDOG_USEC="400000")
env.pop("WATCHDOG_PID", None)
recorder = subprocess.Popen([tsr, "--dir", inst], env=env, stderr=subprocess.DEVNULL)
first = receive()
if not first.startswith("READY=1\n") or "STATUS=recording into " + inst + "/D" not in first:
    fail("first notification: " + repr(first))
if not answers():
    fail("READY=1 came before the socket answered")
pings = 0
while pings < 5:
    message = receive()
    if message != "WATCHDOG=1":
        fail("unexpected notification while recording: " + repr(message))
    pings += 1
recorder.send_signal(signal.SIGTERM)
while not receive().startswith("STOPPING=1"):
    pass
if recorder.wait(20) != 0:
    fail("exit status after SIGTERM")
if os.path.exists(inst + "/.tirvatsr.sock"):
    fail("socket left after stop")
if not any(name.endswith(".frq") and os.path.getsize(os.path.join(inst, "D", name)) > 0
           for name in os.listdir(inst + "/D")):
    fail("nothing written on stop")
PY

# The journal: under systemd stderr is the journal's stream, which JOURNAL_STREAM names
# (device:inode), and every line starts with its priority. Inherited by a process whose
# stderr goes elsewhere, the variable changes nothing.
log=$work/journal.log
: >"$log"
stream=$(stat -c %d:%i "$log")
JOURNAL_STREAM=$stream "$bin/tirvatsr" --dir "$work/inst" 2>>"$log" &
rec=$!
answers() { "$bin/tirvatsr" --call 00 --dir "$work/inst" >/dev/null 2>&1; }
wait_until 30 answers || fail "journal run: the recorder does not answer"
kill -TERM "$rec"
wait "$rec" || fail "journal run: exit status"
JOURNAL_STREAM=$stream "$bin/tirvatsr" --dir "$work/none" 2>>"$log" && fail "started without a folder"
JOURNAL_STREAM=$stream "$bin/tirvatsr" --bogus 2>>"$log" && fail "took --bogus"
grep -q "^<5>recording into $work/inst/D from " "$log" || fail "no notice of the start: $(cat "$log")"
grep -q "^<5>stopped; [0-9]* readings written" "$log" || fail "no notice of the stop: $(cat "$log")"
grep -qx "<3>no installation folder $work/none" "$log" || fail "no error for the folder: $(cat "$log")"
grep -qx "<3>unknown argument: --bogus" "$log" || fail "no error for the command line: $(cat "$log")"
! grep -q "tirvatsr: " "$log" || fail "the journal names the program itself: $(cat "$log")"
said=$(JOURNAL_STREAM=$stream "$bin/tirvatsr" --dir "$work/none" 2>&1 || true)
[ "$said" = "tirvatsr: no installation folder $work/none" ] || fail "a pipe is no journal: $said"
echo "tsr_service: ok"
