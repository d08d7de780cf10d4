#!/usr/bin/env bash
# The service program in a real terminal (tmux): start-up picture, live reading from the
# recorder, menu keys, the parameters window, the status-line click, the exit
# prompt, the settings file and the terminal given back. Usage: mgr_tmux.sh BIN_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
. "$lib/tmux_screen.sh"
tmux_test_begin mgr tirvamgr
recorder=0
at_exit '[ "$recorder" = 1 ] && "$work/tirvatsr" --dir "$work" --stop --pidfile "$work/tsr.pid" >/dev/null 2>&1'

# The highlighted menu caption: tmux shows colours with -e; 5Fh is white on magenta.
current_item() { T capture-pane -p -e | sed -n 1p | grep -oE $'\e\\[[0-9;]*45m[^\e]*' | sed 's/.*m//' | sed 's/^ *//; s/ *$//'; }
exit_prompts() { screen | grep -c 'При выходе'; }
click() {  # screen row, column (0-based)
  T send-keys -l $'\e[<0;'"$(($2 + 1));$(($1 + 1))M"$'\e[<0;'"$(($2 + 1));$(($1 + 1))m"
}

cp "$bin/tirvamgr" "$work/"
for f in instreg.txt; do [ -e "$bin/$f" ] && cp "$bin/$f" "$work/"; done
if [ -x "$bin/tirvatsr" ]; then
  cp "$bin/tirvatsr" "$work/"
  mkdir -p "$work/D"
  "$work/tirvatsr" --dir "$work" --source sim --detach --pidfile "$work/tsr.pid" && recorder=1
fi
echo "recorder: $recorder"

pane_shell "$work" || exit 1
T send-keys "clear; stty -a > before.stty; ./tirvamgr; s=\$?; stty -a > after.stty; echo EXIT=\$s" Enter

if [ "$recorder" = 1 ]; then
  wait_for "F1 - Справка, Esc - Выход" || exit 1
  wait_for '[0-9]+:[0-9]{2}:[0-9]{2} +[0-9]+-[0-9]{2}-[0-9]{4}' || fail_later
  check "block digits of the reading" "1" "$(screen | sed -n '14,21p' | grep -c '█' | awk '{print ($1 > 0)}')"
else
  wait_for "TIRVATSR.COM" || exit 1
  T send-keys Enter  # ПРОДОЛЖИТЬ
  wait_for "F1 - Справка, Esc - Выход" || exit 1
fi
check "menu bar" "   Настройка        Выбор           Анализ           Инструкция" "$(row 0)"
check "status line" "F1 - Справка, Esc - Выход" "$(row 24 | sed 's/^ *//')"
check "column text" " Корректировка   Выбор даты     Таблицы и графики   Инструкция" "$(row 1)"
check "first item" "Анализ" "$(current_item)"
T send-keys Left
check_soon "Left" "Выбор" current_item
T send-keys Left Left
check_soon "Left from the first item" "Инструкция" current_item
T send-keys Right
check_soon "Right from the last item" "Настройка" current_item

# The parameters window and back.
T send-keys Enter
if [ "$recorder" = 0 ]; then
  wait_for "TIRVATSR.COM" || fail_later
  T send-keys Enter  # ПРОДОЛЖИТЬ: the window opens on the stored values
fi
wait_for "Изменение параметров резидента регистратора частоты" || fail_later
check "parameters footer" "1" "$(screen | grep -c '<F1 - справка, Esc - выход>')"
check "upper threshold shown" "1" "$(row 3 | grep -c 'частота.*: *50\.00')"
T send-keys Escape
wait_for "Корректировка" || fail_later

# A click on a menu item runs it; on the main area it does nothing.
T send-keys Right
check_soon "Right" "Выбор" current_item
click 12 40
sleep 0.2
check "click on the main area" "Выбор" "$(current_item)"
click 0 5
if [ "$recorder" = 0 ]; then
  wait_for "TIRVATSR.COM" || fail_later
  T send-keys Enter
fi
wait_for "Изменение параметров резидента регистратора частоты" || fail_later
T send-keys Escape
wait_for "Корректировка" || fail_later
check "clicked item highlighted" "Настройка" "$(current_item)"

# A click on the status line asks as Esc does; Esc at the prompt stays.
click 24 10
wait_for "Внимание! При выходе:" || fail_later
T send-keys Escape
check_soon "exit cancelled" "0" exit_prompts
check "same item after the cancel" "Настройка" "$(current_item)"

mgr_quit || fail_later
check "terminal settings as before" "" "$(diff "$work/before.stty" "$work/after.stty" 2>&1 | head -1)"
check "no picture left" "0" "$(screen | grep -c 'Корректировка')"
check "settings file" "36" "$(stat -c %s "$work/TIRVA_.INI" 2>/dev/null)"

# TIRVA_.INI as a FIFO: the program starts on its defaults instead of waiting for a writer.
rm -f "$work/TIRVA_.INI"
mkfifo "$work/TIRVA_.INI"
T send-keys "clear; ./tirvamgr; echo EXIT=\$?" Enter
if [ "$recorder" = 0 ]; then
  wait_for "TIRVATSR.COM" || fail_later
  T send-keys Enter
fi
if wait_for "F1 - Справка, Esc - Выход"; then
  check "menu bar with a FIFO as TIRVA_.INI" "   Настройка        Выбор           Анализ           Инструкция" "$(row 0)"
  T send-keys Escape
  wait_for "Внимание! При выходе:" || fail_later
  T send-keys Enter
  wait_for "EXIT=0" || fail_later
else
  fail_later
fi

# Any argument: the help page on standard output, no screen set-up.
out=$("$work/tirvamgr" /)
check "help page for an argument" "0 1" "$? $(echo "$out" | grep -c 'Версия 1.43b.')"

e2e_end
