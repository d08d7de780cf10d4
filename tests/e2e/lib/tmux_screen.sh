# Shared by the scripts that drive a program in a tmux pane (after harness.sh).
# tmux_test_begin checks what the script needs, makes $work and names the script's own
# tmux server `sock`, which ends with the script; screen/row read the pane.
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
  for p in "$@"; do [ -x "$bin/$p" ] || fail "missing $bin/$p"; done
  need tmux
  e2e_begin "tv$name"
  sock=${name}_e2e_$$
  at_exit tmux_end
}
screen() { T capture-pane -p; }
row() { screen | sed -n "$(($1 + 1))p" | sed 's/ *$//'; }
screen_has() { screen | grep -qE -- "$1"; }
screen_lacks() { ! screen_has "$1"; }
# Waits poll the pane every 20 ms: some texts show only for a moment.
wait_for() {  # extended regex [seconds; 30 unless told, for a loaded first run]
  local poll_step=0.02
  wait_until "${2:-30}" screen_has "$1" && return 0
  echo "timed out waiting for [$1]"
  screen | sed 's/^/    | /'
  return 1
}
check_soon() {  # name, expected, command...: checked once its output is that [30 s at most]
  local name=$1 want=$2 poll_step=0.02
  shift 2
  wait_until 30 output_is "$want" "$@" || true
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
