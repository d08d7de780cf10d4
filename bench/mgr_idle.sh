#!/usr/bin/env bash
# Idle CPU of the real service program on its main screen (live reading on, the
# recorder beside it), and of the recorder serving it, over 20 s in a tmux pane.
# Usage: bench/mgr_idle.sh [bin-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build/bin}
demo=$(mktemp -d /tmp/mgridleXXXXXX)
sock=mgridle$$
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"  # an ended server leaves its socket file
  "$demo/tirvatsr" --dir "$demo" --stop --pidfile "$demo/p.pid" >/dev/null 2>&1 || true
  rm -rf "$demo"
}
trap cleanup EXIT
rmdir "$demo"
bash "$here/scripts/make-demo.sh" "$demo" "$bin" >/dev/null 2>&1
"$demo/tirvatsr" --dir "$demo" --source sim --detach --pidfile "$demo/p.pid" >/dev/null 2>&1
# exec: the pane's process is the program itself, not some other tirvamgr on the machine.
tmux -L "$sock" new-session -d -x 80 -y 25 "cd $demo && exec ./tirvamgr"
tmux -L "$sock" set -sg escape-time 25
for _ in $(seq 600); do  # its main screen, also on a loaded machine
  tmux -L "$sock" capture-pane -p | grep -q 'F1 - Справка' && break
  sleep 0.1
done
sleep 2
mgr=$(tmux -L "$sock" display-message -p '#{pane_pid}')
[ "$(cat "/proc/$mgr/comm" 2>/dev/null)" = tirvamgr ] || { echo "mgr_idle: tirvamgr did not start" >&2; exit 1; }
tsr=$(cat "$demo/p.pid")
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
m0=$(cpu "$mgr"); t0=$(cpu "$tsr")
sleep 20
m1=$(cpu "$mgr"); t1=$(cpu "$tsr")
awk -v m=$((m1 - m0)) -v t=$((t1 - t0)) -v hz="$hz" 'BEGIN {
  mp = 100 * m / hz / 20; tp = 100 * t / hz / 20
  printf "tirvamgr idle: %.2f %% of a core (limit 0.40)\n", mp
  printf "tirvatsr serving it: %.2f %% of a core (limit 0.40)\n", tp
  ok = mp < 0.4 && tp < 0.4
  print ok ? "PASS" : "FAIL"
  exit !ok }'
