# Shared by the scripts with a window: an X server of the script's own, ended with it.
# xvfb_start sets DISPLAY, or skips the script when Xvfb cannot start here; xvfb_state
# tells whether the server still answers (tirvaplt is silent without a display).
xvfb_pid=""
xvfb_start() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  at_exit 'kill "$xvfb_pid" 2>/dev/null'
  wait_until 30 test -s "$work/display" || true
  if ! [ -s "$work/display" ] || ended "$xvfb_pid"; then skip "Xvfb could not start"; fi
  export DISPLAY=":$(head -1 "$work/display")"
}
xvfb_state() {
  ended "$xvfb_pid" && echo "Xvfb gone" || echo "Xvfb running"
  xdotool getdisplaygeometry 2>&1 | sed 's/^/    display: /'
  sed 's/^/    xvfb: /' "$work/xvfb.log"
}
