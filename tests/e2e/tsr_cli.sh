#!/usr/bin/env bash
# tirvatsr as an operator runs it: foreground and detached, a second recorder turned
# away, a stale socket replaced, --stop, parameters from TIRVA_.INI or the settings
# file's defaults without one, replay, history of each simulated grid, make-demo.
# Usage: tsr_cli.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
tsr=$bin/tirvatsr
e2e_begin tirva-e2e-tsr.
pids=()
stop_all() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  "$tsr" --stop --dir "$work/inst" >/dev/null 2>&1
}
at_exit stop_all
answers() {  # waits up to 30 s (a loaded first run) for the recorder in $1 to answer
  wait_until 30 "$tsr" --call 00 --dir "$1" >/dev/null 2>&1
}
inst=$work/inst
mkdir -p "$inst"

# Foreground, a second one refused, SIGTERM writes out and removes the socket.
"$tsr" --dir "$inst" 2>"$work/fg.err" &
fg=$!
pids+=("$fg")
answers "$inst" || fail "recorder does not answer"
[ "$(stat -c %a "$inst/.tirvatsr.sock")" = 660 ] || fail "socket mode $(stat -c %a "$inst/.tirvatsr.sock")"
set +e
"$tsr" --dir "$inst" 2>"$work/second.err"
rc=$?
set -e
[ $rc -eq 1 ] || fail "second recorder exit status $rc"
grep -q "another recorder already serves $inst (pid $fg)" "$work/second.err" || fail "no clear message: $(cat "$work/second.err")"
# No TIRVA_.INI: the settings file's defaults (rate inside 0, lower threshold 20325).
[ "$("$tsr" --call 16 --dir "$inst")" = "AL=FF BX=0000 CX=0000" ] || fail "built-in rate"
[ "$("$tsr" --call 1D --dir "$inst")" = "AL=FF BX=4F65 CX=0000" ] || fail "built-in lower threshold"
"$tsr" --call 13:4E1F --dir "$inst" >/dev/null
[ "$("$tsr" --call 12 --dir "$inst")" = "AL=FF BX=4E1F CX=0000" ] || fail "set/get upper threshold"
kill -TERM "$fg"
wait "$fg" || fail "exit status after SIGTERM"
[ ! -e "$inst/.tirvatsr.sock" ] || fail "socket left after SIGTERM"
f=$(ls "$inst"/D/*.frq)
size=$(stat -c %s "$f")
[ "$size" -gt 0 ] && [ $((size % 6)) -eq 0 ] || fail "day file $f of $size bytes"
set +e
"$tsr" --call 00 --dir "$inst" >"$work/call.out"
rc=$?
set -e
[ $rc -eq 1 ] && [ "$(cat "$work/call.out")" = "AL=00 BX=0000 CX=0000" ] || fail "absent recorder answered"

# Killed: its socket stays, the next start replaces it.
"$tsr" --dir "$inst" 2>/dev/null &
k=$!
pids+=("$k")
answers "$inst" || fail "recorder does not answer"
kill -KILL "$k"
wait "$k" 2>/dev/null || true
[ -S "$inst/.tirvatsr.sock" ] || fail "expected a stale socket"

# Detached with a pid file; parameters from TIRVA_.INI (rates 1 and 3 cycles).
printf '\x00\x00\x20\x4e\x65\x4f\x01\x00\x03\x00\x00\x00\x00\x00' >"$inst/TIRVA_.INI"
"$tsr" --dir "$inst" --detach --pidfile "$work/tsr.pid" 2>"$work/detach.err" || fail "detach: $(cat "$work/detach.err")"
pid=$(cat "$work/tsr.pid")
[ "$(cat /proc/"$pid"/comm)" = tirvatsr ] || fail "pid file names $pid"
answers "$inst" || fail "detached recorder does not answer"
[ "$("$tsr" --call 16 --dir "$inst")" = "AL=FF BX=0003 CX=0000" ] || fail "rate from TIRVA_.INI"
"$tsr" --stop --dir "$inst" --pidfile "$work/tsr.pid" 2>/dev/null || fail "--stop"
state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || true)
[ -z "$state" ] || [ "$state" = Z ] || fail "still running after --stop ($state)"
[ ! -e "$work/tsr.pid" ] || fail "pid file left"
set +e
"$tsr" --stop --dir "$inst" 2>/dev/null
rc=$?
set -e
[ $rc -eq 1 ] || fail "--stop without a recorder: $rc"

# Words the service program could not have set are replaced and named; a TIRVA_.INI the
# recorder may not read is named as such, not as missing.
printf '\x00\x00\x92\x1a\x65\x4f\x01\x00\x03\x00\x00\x00\x00\x00' >"$inst/TIRVA_.INI"  # upper 6802 us: 147 Hz
"$tsr" --dir "$inst" --detach --pidfile "$work/tsr.pid" 2>"$work/range.err" || fail "detach: $(cat "$work/range.err")"
answers "$inst" || fail "recorder with words out of range does not answer"
[ "$("$tsr" --call 12 --dir "$inst")" = "AL=FF BX=4E20 CX=0000" ] || fail "upper threshold out of range kept"
"$tsr" --stop --dir "$inst" --pidfile "$work/tsr.pid" 2>/dev/null || fail "--stop"
grep -q "out of range and replaced by defaults: upperThrPeriod=6802 (10000..40000)" "$work/range.err" ||
  fail "start line: $(cat "$work/range.err")"
chmod 000 "$inst/TIRVA_.INI"
unprivileged=()
[ "$(id -u)" != 0 ] || unprivileged=(setpriv --bounding-set=-dac_override,-dac_read_search)
"${unprivileged[@]}" "$tsr" --dir "$inst" --detach --pidfile "$work/tsr.pid" 2>"$work/denied.err" ||
  fail "detach: $(cat "$work/denied.err")"
answers "$inst" || fail "recorder without a readable TIRVA_.INI does not answer"
"$tsr" --stop --dir "$inst" --pidfile "$work/tsr.pid" 2>/dev/null || fail "--stop"
grep -q "parameters default (cannot read TIRVA_.INI: Permission denied; a reading every cycle)" "$work/denied.err" ||
  fail "start line: $(cat "$work/denied.err")"
rm -f "$inst/TIRVA_.INI"

# Two installations whose D is one folder: the second recorder is turned away.
mkdir -p "$work/other"
ln -s "$inst/D" "$work/other/D"
"$tsr" --dir "$inst" --detach --pidfile "$work/tsr.pid" 2>/dev/null || fail "detach for the shared D"
set +e
timeout 10 "$tsr" --dir "$work/other" 2>"$work/shared.err"
rc=$?
set -e
"$tsr" --stop --dir "$inst" --pidfile "$work/tsr.pid" 2>/dev/null || fail "--stop"
[ $rc -eq 1 ] || fail "second recorder on a shared D: status $rc"
grep -q "records into $work/other/D already: each recorder needs a day-file folder of its own" "$work/shared.err" ||
  fail "shared D: $(cat "$work/shared.err")"

# Its socket file replaced: --stop still finds the recorder, by its folder lock.
"$tsr" --dir "$inst" --detach --pidfile "$work/tsr.pid" 2>/dev/null || fail "detach again"
pid=$(cat "$work/tsr.pid")
answers "$inst" || fail "detached recorder does not answer"
rm "$inst/.tirvatsr.sock"
echo "not a socket" >"$inst/.tirvatsr.sock"
"$tsr" --stop --dir "$inst" 2>"$work/stop.err" || fail "--stop with the socket replaced: $(cat "$work/stop.err")"
state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || true)
[ -z "$state" ] || [ "$state" = Z ] || fail "still running after --stop with the socket replaced ($state)"
[ "$(cat "$inst/.tirvatsr.sock")" = "not a socket" ] || fail "the file in the socket's place was removed"
rm "$inst/.tirvatsr.sock"

# TIRVA_.INI that is no file: the settings file's defaults, said so; a FIFO is not waited on.
for kind in FIFO folder; do
  rm -rf "$inst/TIRVA_.INI"
  if [ $kind = FIFO ]; then mkfifo "$inst/TIRVA_.INI"; else mkdir "$inst/TIRVA_.INI"; fi
  "$tsr" --dir "$inst" 2>"$work/ini.err" &
  n=$!
  pids+=("$n")
  answers "$inst" || fail "TIRVA_.INI as a $kind: the recorder does not answer"
  [ "$("$tsr" --call 16 --dir "$inst")" = "AL=FF BX=0000 CX=0000" ] || fail "TIRVA_.INI as a $kind: rate"
  kill -TERM "$n"
  wait "$n"
  grep -q "parameters default (TIRVA_.INI is not a file" "$work/ini.err" || fail "TIRVA_.INI as a $kind: $(cat "$work/ini.err")"
done
rm -rf "$inst/TIRVA_.INI"

# Replay of a day file at 50 times real time.
"$tsr" --dir "$inst" --source "replay:$f:50" 2>/dev/null &
r=$!
pids+=("$r")
answers "$inst" || fail "replaying recorder does not answer"
"$tsr" --call 01 --dir "$inst" | grep -q '^AL=FF BX=4' || fail "replayed reading"
kill -TERM "$r"
wait "$r"
set +e
"$tsr" --dir "$inst" --source "replay:$work/none.frq" 2>/dev/null
rc=$?
set -e
[ $rc -eq 2 ] || fail "missing replay file: $rc"

# History from each profile: only the stress grid falls below 49.2 Hz; a profile that is
# not there is refused.
dips() {  # readings below 49.2 Hz (period above 20325 us, voltage losses aside) in $1
  od -An -v -tu2 -w6 "$1" | awk '$3 > 20325 && $3 != 65535 { n++ } END { print n + 0 }'
}
mkdir -p "$work/hist"
for p in sim sim:gb sim:stress:5; do
  "$tsr" --dir "$work/hist" --make-history 1 --replace --source "$p" 2>"$work/hist.err" || fail "history from $p"
  grep -q "wrote 1 day of simulated history" "$work/hist.err" || fail "history from $p said: $(cat "$work/hist.err")"
  n=$(dips "$work/hist/D/$(date -d yesterday +%Y%m%d).frq")
  case $p in sim:stress*) [ "$n" -gt 100 ] || fail "$p: $n readings below 49.2 Hz" ;;
  *) [ "$n" -eq 0 ] || fail "$p: $n readings below 49.2 Hz" ;; esac
done
set +e
"$tsr" --dir "$work/hist" --make-history 1 --source sim:uk 2>"$work/hist.err"
rc=$?
set -e
[ $rc -eq 2 ] && grep -q "no such source: sim:uk; .*sim\[:stress|:gb\]" "$work/hist.err" ||
  fail "unknown profile: $rc $(cat "$work/hist.err")"

# A demo installation, twice the same.
bash "$src/scripts/make-demo.sh" "$work/demo" "$bin" >/dev/null 2>&1 || fail "make-demo"
[ "$(ls "$work/demo/D" | wc -l)" -eq 3 ] || fail "demo history: $(ls "$work/demo/D")"
yesterday=$(date -d yesterday +%Y%m%d)
[ -s "$work/demo/D/$yesterday.frq" ] || fail "no history for yesterday"
[ ! -e "$work/demo/TIRVA_.INI" ] || fail "demo has TIRVA_.INI"
# The history was recorded with moderate parameters: a few thousand readings a day, not 4.3 M.
[ "$(stat -c %s "$work/demo/D/$yesterday.frq")" -lt 600000 ] || fail "dense demo history"
grep -qx "prn = file:$work/demo/printer.txt" "$work/demo/tirva.cfg" || fail "tirva.cfg"
sum1=$(cat "$work/demo/D"/*.frq | md5sum)
bash "$src/scripts/make-demo.sh" "$work/demo" "$bin" >/dev/null 2>&1 || fail "make-demo again"
[ "$(cat "$work/demo/D"/*.frq | md5sum)" = "$sum1" ] || fail "make-demo not repeatable"
echo "tsr_cli: ok"
