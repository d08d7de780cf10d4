#!/usr/bin/env bash
# The real terminal back end in tmux: picture, keys, mouse (also through tmux with its
# mouse on), resize, suspend, and the terminal given back exactly as it was after a
# normal end, SIGTERM and a crash. Usage: term_probe.sh BIN_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
. "$lib/tmux_screen.sh"
probe=$bin/term_probe
[ -x "$probe" ] || fail "missing $probe (built with the tests)"
need tmux
e2e_begin term
sock=term_e2e_$$
inner=term_e2e_in_$$
TI() { tmux -L "$inner" "$@"; }
at_exit 'tmux_end "$inner"'

modes() { T display -p '#{alternate_on} #{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag} #{keypad_flag}#{keypad_cursor_flag} #{cursor_flag}'; }
probe_pid() { ps -o pid= --ppid "$(T display -p '#{pane_pid}')" | tr -d ' ' | head -1; }
probe_gone() { [ -z "$(probe_pid)" ]; }

# A shell in a 100 x 30 pane; every run records the terminal settings before and after.
pane_shell "$work" 100 30 || exit 1
run() {  # arguments for the probe; the settings after it are written before EXIT shows
  T send-keys "clear; stty -a > $work/before; $probe $*; s=\$?; stty -a > $work/after; echo EXIT=\$s" Enter
}
before=$(modes)

# ---- picture, keys, mouse, normal end -------------------------------------------------
run
wait_for "Проба терминала" || exit 1
check_soon "alternate screen, SGR mouse and keypad mode on" "1 1101 11 1" modes  # switched on after the picture
check "code page 866 glyphs" "  Проба терминала ╔═╗ ░▒▓█ ☺♥" "$(row 0)"
key() {  # tmux key, expected word
  T send-keys "$1"
  wait_for "Клавиша:  $2" >/dev/null
  check "key $1" "  Клавиша:  $2" "$(row 2 | sed 's/  #.*//')"
}
key a 1E61; key A 1E41; key 7 0837; key Enter 1C0D; key BSpace 0E08; key Tab 0F09
key BTab 0F00; key F1 3B00; key F4 3E00; key M-x 2D00; key M-a 1E00; key C-a 1E01
key Home 4700; key End 4F00; key PPage 4900; key NPage 5100; key IC 5200; key DC 5300
key Up 4800; key Down 5000; key Left 4B00; key Right 4D00
key C-Left 7300; key C-Right 7400; key C-Home 7700; key C-End 7500; key C-PPage 8400; key C-NPage 7600
key KP7 4737; key KP8 4838; key KP0 5230; key й 10A9; key Я 2C9F
T send-keys -l $'\e[<0;21;5M\e[<0;21;5m'
wait_for "Мышь:     left 4 20" >/dev/null
check "left click" "  Мышь:     left 4 20" "$(row 3)"
T send-keys -l $'\e[<2;31;6M\e[<2;31;6m'
wait_for "right" >/dev/null
check "right click" "  Мышь:     right 5 30" "$(row 3)"
T send-keys -l $'\e[999;1Xq'  # unknown sequence, then a key
wait_for "Клавиша:  1071" >/dev/null
check "junk ignored" "  Клавиша:  1071" "$(row 2 | sed 's/  #.*//')"

# Resize below the picture: a message, keys still arrive; back: the picture again.
T resize-window -x 70 -y 20
wait_for "слишком мало" || fail_later
T send-keys b
wait_for "слишком мало" >/dev/null  # still small
T resize-window -x 100 -y 30
wait_for "Клавиша:  3062" || fail_later
check "key typed while too small" "  Клавиша:  3062" "$(row 2 | sed 's/  #.*//')"

# F3 hands the terminal to another program, which waits for a line, and takes it back.
T send-keys F3
wait_for "OUTSIDE" || fail_later
check "modes while another program runs" "$before" "$(modes)"
T send-keys Enter
wait_for "Проба терминала" || fail_later
check_soon "modes back after it" "1 1101 11 1" modes

T send-keys Escape
wait_for "EXIT=0" || fail_later
check "modes after a normal end" "$before" "$(modes)"
check "terminal settings after a normal end" "" "$(diff "$work/before" "$work/after")"
check "no mouse report reached the shell" "" "$(screen | grep -c '\[<' | grep -v '^0$')"

# ---- Ctrl+Z: the shell's screen and modes come back; fg redraws the picture ---------------
T send-keys "clear; stty -a > $work/before; $probe" Enter
wait_for "Проба терминала" || exit 1
T send-keys C-z
wait_for "Stopped" || fail_later
check "suspended: modes given back" "$before" "$(modes)"
T send-keys "fg" Enter
wait_for "Проба терминала" || fail_later
check_soon "back in the foreground" "1 1101 11 1" modes
T send-keys a
wait_for "Клавиша:  1E61" >/dev/null
check "keys after fg" "  Клавиша:  1E61" "$(row 2 | sed 's/  #.*//')"
T send-keys Escape
poll_step=0.02 wait_until 30 probe_gone  # keys go to the shell again
T send-keys "clear; stty -a > $work/after; echo DONE" Enter
wait_for "DONE" || fail_later
check "modes after suspend and end" "$before" "$(modes)"
check "terminal settings after suspend and end" "" "$(diff "$work/before" "$work/after")"

# ---- SIGTERM and a crash ----------------------------------------------------------------
run
wait_for "Проба терминала" || exit 1
kill -TERM "$(probe_pid)"
wait_for "EXIT=143" || fail_later
check "modes after SIGTERM" "$before" "$(modes)"
check "terminal settings after SIGTERM" "" "$(diff "$work/before" "$work/after")"

run --crash
wait_for "Проба терминала" || exit 1
T send-keys x
wait_for "EXIT=139" || fail_later
check "modes after a crash" "$before" "$(modes)"
check "terminal settings after a crash" "" "$(diff "$work/before" "$work/after")"

# A hang-up ends the program with status 1 and what can be restored restored.
run
wait_for "Проба терминала" || exit 1
kill -HUP "$(probe_pid)"
wait_for "EXIT=1" || fail_later
check "modes after SIGHUP" "$before" "$(modes)"
check "terminal settings after SIGHUP" "" "$(diff "$work/before" "$work/after")"

# A terminal that goes away (its window closed) ends the program.
T new-window -d -n gone "exec $probe"
sleep 0.5
gone=$(T display -p -t gone '#{pane_pid}')
T kill-window -t gone
poll_step=0.02 wait_until 30 ended "$gone"
check "program ends with its terminal" "gone" "$(kill -0 "$gone" 2>/dev/null && echo running || echo gone)"

# ---- inside tmux with its mouse on --------------------------------------------------------
TI -f /dev/null new-session -d -x 100 -y 30 "$probe; echo PROBE_ENDED; sleep 30" \; set -g mouse on \; \
  set -s escape-time 25 \; set -g status off
T send-keys "clear; tmux -L $inner attach" Enter
sleep 0.5
wait_for "Проба терминала" || fail_later
T send-keys -l $'\e[<0;11;8M'
sleep 0.05
T send-keys -l $'\e[<0;11;8m'
wait_for "Мышь:     left" >/dev/null
check "click through tmux with mouse on" "  Мышь:     left 7 10" "$(row 3)"
T send-keys M-x
wait_for "Клавиша:  2D00" >/dev/null
check "Alt+X through tmux" "  Клавиша:  2D00" "$(row 2 | sed 's/  #.*//')"
# tmux joins an Esc and the key typed within its escape-time into one Alt key and sends
# both at once (Esc then Up as ESC ESC O A): the Esc must still arrive and end the probe.
TI set -s escape-time 500
T send-keys Escape
sleep 0.1
T send-keys Up
wait_for "PROBE_ENDED" || fail_later

e2e_end
