# Shared by every end-to-end script, sourced first with the script's own arguments
# (BIN_DIR SOURCE_DIR): sets bin, src and lib (this folder).
#   e2e_begin PREFIX   the script's own folder, /tmp/PREFIXXXXXXX, as $work
#   at_exit 'COMMAND'  run when the script ends, however it ends: newest first, then
#                      $work goes; e2e_status holds the script's exit status meanwhile
#   fail TEXT          stops the script here, failed
#   fail_later [TEXT]  counts a failure and goes on; check NAME EXPECTED ACTUAL does so
#                      when the two differ; e2e_end [TEXT] ends with the count's verdict
#   skip TEXT          ends a script that cannot run here, neither passed nor failed
#   need / want CMD... each command installed, or the script fails / is skipped
#   free_port          a free TCP port on loopback
#   wait_until S CMD   polls CMD (every $poll_step s) until it succeeds, for S seconds at
#                      most: the waits guard against a hang and measure nothing; ended PID
#                      and output_is TEXT CMD are conditions for it
#   sdl_lsan           LSAN_OPTIONS=... for `env`: a sanitizer build leaves out what
#                      libdbus loses while SDL starts (lsan.supp)
bin=$(cd "${1:?usage: $0 BIN_DIR SOURCE_DIR}" && pwd)
lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=$(cd "${2:-$lib/../../..}" && pwd)
E2E_SKIPPED=77  # ctest's SKIP_RETURN_CODE for these scripts
failures=0
poll_step=0.05
work=""
e2e_status=0
e2e_exit_actions=()
sdl_lsan="LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$lib/lsan.supp:print_suppressions=0"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
fail_later() {
  [ $# -eq 0 ] || echo "FAIL: $*"
  failures=$((failures + 1))
}
check() {  # name, expected, actual
  if [ "$2" == "$3" ]; then echo "ok   $1"; else echo "FAIL $1: expected [$2] got [$3]"; failures=$((failures + 1)); fi
}
e2e_end() {  # [text shown when nothing failed]
  if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  [ $# -eq 0 ] || echo "$*"
  exit 0
}
skip() {
  echo "SKIP: $*"
  exit "$E2E_SKIPPED"
}
need() {
  local c
  for c in "$@"; do command -v "$c" >/dev/null || fail "$c is not installed (scripts/install-deps.sh)"; done
}
want() {
  local c
  for c in "$@"; do command -v "$c" >/dev/null || skip "$c is not installed"; done
}

e2e_begin() {
  work=$(mktemp -d "/tmp/${1}XXXXXX")
}
at_exit() {
  e2e_exit_actions=("$1" "${e2e_exit_actions[@]}")
}
e2e_on_exit() {
  e2e_status=$?
  set +e
  local action
  for action in "${e2e_exit_actions[@]}"; do eval "$action"; done
  if [ -n "$work" ]; then
    chmod -R u+rwx "$work" 2>/dev/null  # a test may have taken rights away
    rm -rf "$work"
  fi
  exit "$e2e_status"
}
trap e2e_on_exit EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

e2e_now_us() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((10#$t))
}
e2e_seconds_us() {  # "2", "0.4" as microseconds
  local whole=${1%%.*} frac=""
  [[ $1 == *.* ]] && frac=${1#*.}
  frac=${frac}000000
  echo $((10#${whole:-0} * 1000000 + 10#${frac:0:6}))
}
wait_until() {
  local deadline
  deadline=$(($(e2e_now_us) + $(e2e_seconds_us "$1")))
  shift
  until "$@"; do
    [ "$(e2e_now_us)" -lt "$deadline" ] || return 1
    sleep "$poll_step"
  done
}
ended() {  # pid: the process is gone
  ! kill -0 "$1" 2>/dev/null
}
output_is() {  # text, command...: the command writes that text
  [ "$("${@:2}")" == "$1" ]
}
