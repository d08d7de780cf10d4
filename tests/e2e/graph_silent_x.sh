#!/usr/bin/env bash
# tirvaplt before an X server that takes the connection and never answers, on a display
# of the script's own (loopback TCP): it gives up at its deadline as it does without a
# display (254), and SIGTERM ends it while Xlib waits. $1 = bin dir, $2 = source dir.
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
want python3
e2e_begin gs
mkdir -p "$work/D"
cp "$bin/tirvaplt" "$bin/name.txt" "$work/"
cd "$work"
day=(15/01/2024 00:00:00 15/01/2024 24:00:00 50.20 49.80)

# The server: port 6000 + N on loopback, N written to $1.display once it listens, the
# connections counted in $1.count. "refuse-first" answers the first one with a refusal
# (as a server wanting a key does), then answers no more.
cat >"$work/silent_x.py" <<'PY'
import os, socket, struct, sys
mode, base = sys.argv[1], sys.argv[2]
for n in range(300, 3000):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", 6000 + n))
        break
    except OSError:
        s.close()
s.listen(16)
with open(base + ".tmp", "w") as f:
    f.write(str(n))
os.rename(base + ".tmp", base + ".display")
held, count = [], 0
while True:
    c, _ = s.accept()
    count += 1
    with open(base + ".count.tmp", "w") as f:
        f.write(str(count))
    os.rename(base + ".count.tmp", base + ".count")
    if mode == "refuse-first" and count == 1:
        reason = b"nope"
        c.sendall(struct.pack("<BBHHH", 0, len(reason), 11, 0, 1) + reason)
        c.close()
        continue
    held.append(c)
PY
start_server() {  # mode, name: the server's display number in $display
  python3 "$work/silent_x.py" "$1" "$work/$2" &
  at_exit "kill $! 2>/dev/null"
  wait_until 30 test -s "$work/$2.display" || fail "the silent server did not start"
  display=$(cat "$work/$2.display")
}
connections() { cat "$work/$1.count" 2>/dev/null || echo 0; }
connected() { [ "$(connections "$1")" -ge "$2" ]; }  # name, how many
plain=(env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u SDL_VIDEODRIVER)

# Never answering: no window, as without a display, once the deadline has passed.
start_server silent quiet
"${plain[@]}" DISPLAY="127.0.0.1:$display" "$sdl_lsan" timeout -k 5 30 ./tirvaplt "${day[@]}" 2>"$work/err"
check "a server that never answers: status" 254 "$?"
check "a server that never answers: stderr" "" "$(cat "$work/err")"
check "a server that never answers: tried" 1 "$(connections quiet)"

# SIGTERM ends the program while it waits: for the first answer, and (the server answering
# a first connection with a refusal, then no more) while Xlib waits on its own.
while read -r mode name waits_for; do
  start_server "$mode" "$name"
  "${plain[@]}" DISPLAY="127.0.0.1:$display" "$sdl_lsan" ./tirvaplt "${day[@]}" 2>"$work/$name.err" &
  plt=$!
  at_exit "kill -KILL $plt 2>/dev/null"
  wait_until 30 connected "$name" "$waits_for" || fail_later "$name: no connection $waits_for"
  sleep 0.2
  kill -TERM "$plt"
  if wait_until 10 ended "$plt"; then
    wait "$plt"
    check "SIGTERM, $name: status" 143 "$?"
  else
    fail_later "SIGTERM, $name: still running"
  fi
done <<'CASES'
silent first 1
refuse-first xlib 2
CASES
e2e_end PASS
