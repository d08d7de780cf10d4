#!/usr/bin/env bash
# The README's everyday recipes as a newcomer runs them: from a folder with the demo
# installation and the build beside it, line by line; the window recipe under Xvfb,
# where P prints and Esc ends as the operator would press them.
# Usage: readme_recipes.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin=$(cd "$1" && pwd)
src=$2
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool is not installed"; exit 0; fi
done
work=$(mktemp -d /tmp/rrXXXXXX)
xvfb_pid=""
helper_pid=""
cleanup() {
  [ -n "$helper_pid" ] && kill "$helper_pid" 2>/dev/null
  "$work/demo/tirvatsr" --stop --dir "$work/replay" >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
x_state() {  # tirvaplt is silent without a display: whether the X server still answered
  kill -0 "$xvfb_pid" 2>/dev/null && echo "Xvfb running" || echo "Xvfb gone"
  xdotool getdisplaygeometry 2>&1 | sed 's/^/    display: /'
  sed 's/^/    xvfb: /' "$work/xvfb.log"
}

ln -s "$bin/.." "$work/build"
bash "$src/scripts/make-demo.sh" "$work/demo" "$work/build" >/dev/null || fail "make-demo"
sed -n '/^## Everyday recipes/,/^## /p' "$src/README.md" | sed -n 's/^    //p' >"$work/recipes.sh"
[ -s "$work/recipes.sh" ] || fail "no recipes in the README"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "SKIP: Xvfb could not start"; exit 0; }
export DISPLAY=":$(head -1 "$work/display")"

# The operator at the graph window: P, and Esc once the print-out is complete. Keys go
# where the input focus is; without a window manager the window takes it once it shows.
(
  for _ in $(seq 600); do
    wid=$(xdotool search --onlyvisible --name '^tirvaplt$' 2>/dev/null | head -1)
    [ -n "$wid" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ] && break
    wid=""
    sleep 0.1
  done
  [ -n "$wid" ] || exit 1
  xdotool key p
  last=-1
  for _ in $(seq 600); do
    size=$(stat -c %s "$work/demo/lpt1.prn" 2>/dev/null || echo 0)
    [ "$size" -gt 0 ] && [ "$size" = "$last" ] && break
    last=$size
    sleep 0.5
  done
  xdotool key Escape
) &
helper_pid=$!

cd "$work"
# A sanitizer build leaves out what libdbus loses while SDL starts.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$src/tests/e2e/lib/lsan.supp:print_suppressions=0" timeout 120 bash -e -x "$work/recipes.sh" \
  >"$work/out" 2>&1 || { cat "$work/out"; x_state; fail "a recipe failed"; }
wait "$helper_pid" || fail "no graph window"
helper_pid=""
for f in demo/day.png demo/page.png; do [ -s "$f" ] || fail "no $f"; done
ls demo/D/*.DBF >/dev/null 2>&1 || fail "no tables"
for ext in svg pdf; do ls demo/D/*_0000-2400.$ext >/dev/null 2>&1 || fail "no drawing (.$ext)"; done
echo PASS
