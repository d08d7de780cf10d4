#!/usr/bin/env bash
# Idle CPU of a program that polls the keyboard and the mouse on the real terminal, and
# the time from a key sent to tmux until the program's screen shows it.
# Usage: bench/term_idle.sh [BIN_DIR] [SECONDS]    (targets: under 1 % of a core, under 20 ms)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build/bin}
secs=${2:-10}
probe=$bin/term_probe
[ -x "$probe" ] || { echo "missing $probe"; exit 1; }
sock=term_bench_$$
T() { tmux -L "$sock" "$@"; }
sockdir=${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)
trap 'T kill-server 2>/dev/null; rm -f "$sockdir/$sock"' EXIT
hz=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# ---- idle: the polling loops alone ---------------------------------------------------
idle_cpu() {  # probe arguments
  T -f /dev/null new-session -d -x 100 -y 30 "exec $probe $*"
  T set -s escape-time 25
  sleep 0.5
  local pid; pid=$(T display -p '#{pane_pid}')
  local t0 s0 t1 s1
  t0=$(cpu_ticks "$pid"); s0=$(date +%s%N)
  sleep "$secs"
  t1=$(cpu_ticks "$pid"); s1=$(date +%s%N)
  T kill-server
  awk -v t=$((t1 - t0)) -v hz="$hz" -v ns=$((s1 - s0)) 'BEGIN{printf "%.2f", 100 * t / hz / (ns / 1e9)}'
}
echo "idle, keyboard peek loop: $(idle_cpu --idle) % of a core over ${secs} s"
echo "idle, keyboard peek + mouse poll loop: $(idle_cpu) % of a core over ${secs} s"

# ---- key to screen ----------------------------------------------------------------------
T -f /dev/null new-session -d -x 100 -y 30 "exec $probe"
T set -s escape-time 25
sleep 0.5
lat=()
for i in $(seq 1 40); do
  start=$(date +%s%N)
  T send-keys a
  until T capture-pane -p | grep -qE "#$i( |$)"; do :; done
  end=$(date +%s%N)
  lat+=($(( (end - start) / 1000 )))
  sleep 0.03
done
printf '%s\n' "${lat[@]}" | sort -n | awk '{a[NR]=$1} END{printf "key to screen (tmux send-keys to capture-pane, %d keys): median %.1f ms, worst %.1f ms\n", NR, a[int((NR+1)/2)]/1000, a[NR]/1000}'
