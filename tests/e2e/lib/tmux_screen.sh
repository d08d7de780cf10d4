# Shared by the scripts that drive a program in a tmux pane. tmux_test_begin checks what
# the script needs and sets `work` (its folder) and `sock` (its tmux server's name);
# tmux_test_end removes both. check() records a failure in $fail; screen/row read the pane.
T() { tmux -L "$sock" "$@"; }
tmux_end() {  # [more server names]: $sock's server and those named ended, their socket files gone
  local s
  for s in "$sock" "$@"; do
    tmux -L "$s" kill-server 2>/dev/null
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$s"  # an ended server leaves it behind
  done
}
tmux_test_begin() {  # name program...: the programs in $bin and tmux are there
  local name=$1 p
  shift
  for p in "$@"; do [ -x "$bin/$p" ] || { echo "missing $bin/$p"; exit 1; }; done
  command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
  work=$(mktemp -d "/tmp/tv${name}XXXXXX")
  sock=${name}_e2e_$$
}
tmux_test_end() { tmux_end; rm -rf "$work"; }
fail=0
check() {  # name, expected, actual
  if [ "$2" == "$3" ]; then echo "ok   $1"; else echo "FAIL $1: expected [$2] got [$3]"; fail=1; fi
}
screen() { T capture-pane -p; }
row() { screen | sed -n "$(($1 + 1))p" | sed 's/ *$//'; }
wait_for() {  # extended regex [tries of 20 ms; 30 s unless told, for a loaded first run]
  local n=${2:-1500}
  while [ "$n" -gt 0 ]; do
    screen | grep -qE -- "$1" && return 0
    sleep 0.02; n=$((n - 1))
  done
  echo "timed out waiting for [$1]"; screen | sed 's/^/    | /'; return 1
}
check_soon() {  # name, expected, command...: checked once its output is that [30 s at most]
  local name=$1 want=$2 n=1500
  shift 2
  while [ "$n" -gt 0 ] && [ "$("$@")" != "$want" ]; do sleep 0.02; n=$((n - 1)); done
  check "$name" "$want" "$("$@")"
}
pane_shell() {  # folder [columns rows]: a plain bash in a fresh pane (80 × 25), standing in that folder
  T -f /dev/null new-session -d -x "${2:-80}" -y "${3:-25}" "env -u TMUX bash --norc -i" || return 1
  T set -s escape-time 25
  T set -g status off
  sleep 0.3
  T send-keys "PS1='$ '; cd $1; clear" Enter
  sleep 0.2
}
mgr_start_alone() {  # ./tirvamgr in the pane without a recorder, up to its main screen
  T send-keys "clear; ./tirvamgr; echo EXIT=\$?" Enter
  wait_for "TIRVATSR.COM" || return 1
  T send-keys Enter  # no recorder: ПРОДОЛЖИТЬ
  wait_for "F1 - Справка, Esc - Выход"
}
mgr_quit() {  # from the main screen: Esc, the exit confirmed, exit status 0
  T send-keys Escape
  wait_for "Внимание! При выходе:" || return 1
  T send-keys Enter
  wait_for "EXIT=0"
}
