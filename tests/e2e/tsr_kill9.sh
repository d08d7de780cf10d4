#!/usr/bin/env bash
# A recorder killed with SIGKILL while it writes fast (every cycle recorded, the buffer
# written out every 20 ms) never leaves a day file with a piece of a record; a piece
# left by an earlier crash is cut off before the next append.
# Usage: tsr_kill9.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
tsr=$bin/tirvatsr
e2e_begin tirva-e2e-kill.
pid=
at_exit '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null'
check_whole() {
  for f in "$work"/D/*.frq; do
    [ -e "$f" ] || continue
    s=$(stat -c %s "$f")
    [ $((s % 6)) -eq 0 ] || fail "$f has $s bytes after kill $1"
  done
}
# Deviation 0, rates 1 and 1, no noise cut: a reading every 20 ms.
"$tsr" --write-ini "$work/TIRVA_.INI" --param rateOutCycles=1 --param rateInCycles=1 || fail "settings file"
for i in $(seq 40); do
  "$tsr" --dir "$work" --flush-ms 20 2>/dev/null &
  pid=$!
  sleep "0.$((RANDOM % 3))$((RANDOM % 10))"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  check_whole "$i"
done
f=$(ls "$work"/D/*.frq | tail -1)
[ "$(stat -c %s "$f")" -gt 600 ] || fail "too little was recorded: $(stat -c %s "$f")"

# A torn record as a crash on another system could leave it.
printf '\x01\x02\x03' >>"$f"
before=$(( $(stat -c %s "$f") - 3 ))
"$tsr" --dir "$work" --flush-ms 20 2>/dev/null &
pid=$!
sleep 0.5
kill -TERM "$pid"
wait "$pid"
pid=
s=$(stat -c %s "$f")
[ $((s % 6)) -eq 0 ] && [ "$s" -gt "$before" ] || fail "torn record not repaired: $s bytes"
# Every record still lies on its six-byte boundary: ticks never go back.
python3 - "$f" <<'PY' || fail "records out of step in $f"
import struct, sys
b = open(sys.argv[1], 'rb').read()
t = [struct.unpack_from('<IH', b, i)[0] for i in range(0, len(b), 6)]
sys.exit(0 if all(x <= y for x, y in zip(t, t[1:])) and t[-1] < 1573040 else 1)
PY
echo "tsr_kill9: ok"
