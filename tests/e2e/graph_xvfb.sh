#!/usr/bin/env bash
# tirvaplt in a real window under Xvfb: keys sent with xdotool, screenshots compared
# with the headless export of the same view. $1 = bin dir, $2 = source dir.
set -euo pipefail
bin=$(cd "$1" && pwd)
supp=$(cd "$(dirname "$0")/lib" && pwd)/lsan.supp
for tool in Xvfb xdotool import compare python3; do
  if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool is not installed"; exit 0; fi
done

work=$(mktemp -d /tmp/gxXXXXXX)  # 8.3: no ~N alias between the program and its D folder
xvfb_pid=""
plt_pid=""
cleanup() {
  [ -n "$plt_pid" ] && kill "$plt_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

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

# A display of our own; skip when Xvfb cannot start here.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
if ! [ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
  echo "SKIP: Xvfb could not start"; exit 0
fi
export DISPLAY=":$(head -1 "$work/display")"

# A sanitizer build leaves out what libdbus loses while SDL starts.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$supp:print_suppressions=0" TIRVA_LPT1="file:$work/lpt1.prn" ./tirvaplt "${args[@]}" 2>"$work/plt.err" &
plt_pid=$!
wid=""
# Waits are long and end as soon as their condition holds: a loaded first run is slow.
for _ in $(seq 600); do
  wid=$(xdotool search --name '^tirvaplt$' 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  kill -0 "$plt_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$wid" ]; then
  if kill -0 "$plt_pid" 2>/dev/null; then
    echo "FAIL: no window after 60 s, tirvaplt still running"
  else
    status=0; wait "$plt_pid" || status=$?; plt_pid=""
    echo "FAIL: no window, tirvaplt ended with status $status"
  fi
  cat "$work/plt.err"
  # Whether the X server still answers, and what it said: tirvaplt is silent without a display.
  kill -0 "$xvfb_pid" 2>/dev/null && echo "Xvfb running" || echo "Xvfb gone"
  xdotool getdisplaygeometry 2>&1 | sed 's/^/    display: /'
  sed 's/^/    xvfb: /' "$work/xvfb.log"
  exit 1
fi
xdotool mousemove --window "$wid" 320 240  # keyboard focus follows the pointer without a window manager

differing() {  # pixels of the window that differ from a picture
  import -window "$wid" "$work/shot.png"
  compare -metric AE "$work/shot.png" "$1" null: 2>&1 || true
}
# Waits until the window shows (or, with "not", stops showing) the picture.
wait_for() {
  local want=$1 pic=$2 n
  for _ in $(seq 300); do
    n=$(differing "$pic")
    if [ "$want" = same ] && [ "$n" = 0 ]; then return 0; fi
    if [ "$want" = differs ] && [ "$n" != 0 ]; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: window $want from $pic expected, $n pixels differ"
  cp "$work/shot.png" /tmp/graph_xvfb_fail.png
  return 1
}

geometry=$(xdotool getwindowgeometry --shell "$wid" | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' ')
[ "$geometry" = "WIDTH=640 HEIGHT=480 " ] || { echo "FAIL: window $geometry"; exit 1; }

wait_for same "$work/export.png"           # the first view is the export, pixel for pixel
xdotool key plus; wait_for differs "$work/export.png"   # the hour view
xdotool key minus; wait_for same "$work/export.png"     # back to the same day view
xdotool key F1; wait_for differs "$work/export.png"     # help
xdotool key a Escape; wait_for same "$work/export.png"  # keys in the help are dropped; Esc redraws

# Cursor, report and print.
xdotool key Right Up Up ctrl+Up; wait_for differs "$work/export.png"
cp "$work/shot.png" "$work/cursors.png"
xdotool key t
for _ in $(seq 300); do [ -s "$work/D/PROTIME.TXT" ] || [ -s "$work/D/protime.txt" ] && break; sleep 0.1; done
report=$(ls "$work"/D/[Pp][Rr][Oo][Tt][Ii][Mm][Ee].[Tt][Xx][Tt])
grep -q '^15.01.2024 ' "$report" || { echo "FAIL: no day header in the report"; exit 1; }
xdotool key p
for _ in $(seq 300); do [ "$(stat -c %s "$work/lpt1.prn" 2>/dev/null || echo 0)" = 116486 ] && break; sleep 0.1; done
[ "$(stat -c %s "$work/lpt1.prn")" = 116486 ] || { echo "FAIL: print stream of $(stat -c %s "$work/lpt1.prn") bytes"; exit 1; }
"$bin/escp2png" "$work/lpt1.prn" "$work/page.png"
[ "$(identify -format '%wx%h' "$work/page.png")" = 480x656 ] || { echo "FAIL: preview $(identify -format '%wx%h' "$work/page.png")"; exit 1; }

xdotool key Escape
for _ in $(seq 300); do kill -0 "$plt_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$plt_pid" 2>/dev/null; then echo "FAIL: Esc did not end the program"; exit 1; fi
status=0
wait "$plt_pid" || status=$?
plt_pid=""
[ "$status" = 0 ] || { echo "FAIL: exit status $status"; exit 1; }
echo "PASS"
