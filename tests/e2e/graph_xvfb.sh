#!/usr/bin/env bash
# tirvaplt in a real window under Xvfb: keys sent with xdotool, screenshots compared
# with the headless export of the same view. $1 = bin dir, $2 = source dir.
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
. "$lib/xvfb.sh"
want Xvfb xdotool import compare python3
e2e_begin gx  # 8.3: no ~N alias between the program and its D folder

# An installation: the program, its texts and one day of readings with a dip.
mkdir -p "$work/D"
cp "$bin/tirvaplt" "$bin/HELP.TXT" "$bin/name.txt" "$work/"
python3 - "$work/D/20240115.frq" <<'PY'
import math, struct, sys
out = bytearray()
for s in range(0, 86400, 3):
    f = 50 + 0.5 * math.sin(s / 4000.0) + 0.05 * math.sin(s / 50.0)
    period = 0xFFFF if 30000 <= s < 30300 else int(1e6 / f)
    out += struct.pack('<IH', s * 1193180 // 65536, period)
open(sys.argv[1], 'wb').write(out)
PY
args=(15/01/2024 00:00:00 15/01/2024 24:00:00 50.20 49.80)

cd "$work"
./tirvaplt "${args[@]}" --png "$work/export.png"

# A display of our own; skipped when Xvfb cannot start here.
xvfb_start

env "$sdl_lsan" TIRVA_LPT1="file:$work/lpt1.prn" ./tirvaplt "${args[@]}" 2>"$work/plt.err" &
plt_pid=$!
at_exit '[ -n "$plt_pid" ] && kill "$plt_pid" 2>/dev/null'
wid=""
window_or_end() {  # the window's id in wid, or tirvaplt gone
  wid=$(xdotool search --name '^tirvaplt$' 2>/dev/null | head -1 || true)
  [ -n "$wid" ] || ended "$plt_pid"
}
# Waits are long and end as soon as their condition holds: a loaded first run is slow.
poll_step=0.1
wait_until 60 window_or_end || true
if [ -z "$wid" ]; then
  if ! ended "$plt_pid"; then
    echo "FAIL: no window after 60 s, tirvaplt still running"
  else
    status=0; wait "$plt_pid" || status=$?; plt_pid=""
    echo "FAIL: no window, tirvaplt ended with status $status"
  fi
  cat "$work/plt.err"
  xvfb_state
  exit 1
fi
xdotool mousemove --window "$wid" 320 240  # keyboard focus follows the pointer without a window manager

differing() {  # pixels of the window that differ from a picture
  import -window "$wid" "$work/shot.png"
  compare -metric AE "$work/shot.png" "$1" null: 2>&1 || true
}
# Whether the window shows the picture (same) or not (differs); the count in n.
shows() {
  n=$(differing "$2")
  if [ "$1" = same ]; then [ "$n" = 0 ]; else [ "$n" != 0 ]; fi
}
# Waits until the window shows (or, with "differs", stops showing) the picture.
wait_for() {
  local n
  wait_until 30 shows "$1" "$2" && return 0
  echo "FAIL: window $1 from $2 expected, $n pixels differ"
  cp "$work/shot.png" /tmp/graph_xvfb_fail.png
  return 1
}

geometry=$(xdotool getwindowgeometry --shell "$wid" | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' ')
[ "$geometry" = "WIDTH=640 HEIGHT=480 " ] || fail "window $geometry"

wait_for same "$work/export.png"           # the first view is the export, pixel for pixel
xdotool key plus; wait_for differs "$work/export.png"   # the hour view
xdotool key minus; wait_for same "$work/export.png"     # back to the same day view
xdotool key F1; wait_for differs "$work/export.png"     # help
xdotool key a Escape; wait_for same "$work/export.png"  # keys in the help are dropped; Esc redraws

# Cursor, report and print.
xdotool key Right Up Up ctrl+Up; wait_for differs "$work/export.png"
cp "$work/shot.png" "$work/cursors.png"
xdotool key t
report_written() { [ -s "$work/D/PROTIME.TXT" ] || [ -s "$work/D/protime.txt" ]; }
wait_until 30 report_written || true
report=$(ls "$work"/D/[Pp][Rr][Oo][Tt][Ii][Mm][Ee].[Tt][Xx][Tt])
grep -q '^15.01.2024 ' "$report" || fail "no day header in the report"
xdotool key p
print_size() { stat -c %s "$work/lpt1.prn" 2>/dev/null || echo 0; }
wait_until 30 output_is 116486 print_size || fail "print stream of $(print_size) bytes"
"$bin/escp2png" "$work/lpt1.prn" "$work/page.png"
[ "$(identify -format '%wx%h' "$work/page.png")" = 480x656 ] || fail "preview $(identify -format '%wx%h' "$work/page.png")"

xdotool key Escape
wait_until 30 ended "$plt_pid" || fail "Esc did not end the program"
status=0
wait "$plt_pid" || status=$?
plt_pid=""
[ "$status" = 0 ] || fail "exit status $status"
echo "PASS"
