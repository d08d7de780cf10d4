#!/usr/bin/env bash
# The README's everyday recipes as a newcomer runs them: from a folder with the demo
# installation and the build beside it, line by line; the window recipe under Xvfb,
# where P prints and Esc ends as the operator would press them.
# Usage: readme_recipes.sh BIN_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
. "$lib/xvfb.sh"
want Xvfb xdotool
e2e_begin rr

ln -s "$bin/.." "$work/build"
bash "$src/scripts/make-demo.sh" "$work/demo" "$work/build" >/dev/null || fail "make-demo"
sed -n '/^## Everyday recipes/,/^## /p' "$src/README.md" | sed -n 's/^    //p' >"$work/recipes.sh"
[ -s "$work/recipes.sh" ] || fail "no recipes in the README"

xvfb_start
at_exit '"$work/demo/tirvatsr" --stop --dir "$work/replay" >/dev/null 2>&1'

# The operator at the graph window: P, and Esc once the print-out is complete. Keys go
# where the input focus is; without a window manager the window takes it once it shows.
focused() {
  local wid
  wid=$(xdotool search --onlyvisible --name '^tirvaplt$' 2>/dev/null | head -1)
  [ -n "$wid" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ]
}
last=-1
print_done() {  # the print-out has stopped growing
  local size
  size=$(stat -c %s "$work/demo/lpt1.prn" 2>/dev/null || echo 0)
  [ "$size" -gt 0 ] && [ "$size" = "$last" ] && return 0
  last=$size
  return 1
}
(
  poll_step=0.1 wait_until 60 focused || exit 1
  xdotool key p
  poll_step=0.5 wait_until 300 print_done
  xdotool key Escape
) &
helper_pid=$!
at_exit '[ -n "$helper_pid" ] && kill "$helper_pid" 2>/dev/null'

cd "$work"
# A sanitizer build leaves out what libdbus loses while SDL starts.
env "$sdl_lsan" timeout 120 bash -e -x "$work/recipes.sh" \
  >"$work/out" 2>&1 || { cat "$work/out"; xvfb_state; fail "a recipe failed"; }
wait "$helper_pid" || fail "no graph window"
helper_pid=""
for f in demo/day.png demo/page.png; do [ -s "$f" ] || fail "no $f"; done
ls demo/D/*.DBF >/dev/null 2>&1 || fail "no tables"
for ext in svg pdf; do ls demo/D/*_0000-2400.$ext >/dev/null 2>&1 || fail "no drawing (.$ext)"; done
echo PASS
