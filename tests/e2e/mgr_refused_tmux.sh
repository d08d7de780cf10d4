#!/usr/bin/env bash
# An operator outside the recorder's group, against a running recorder: tirvatsr --call
# and tirvamgr say that the recorder refuses this user and how to join its group instead
# of asking to load it, and a day file that may not be read is "access denied", not
# missing. Needs root, which runs the operator as nobody. Usage: mgr_refused_tmux.sh BIN_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
. "$lib/tmux_screen.sh"
[ "$(id -u)" = 0 ] || skip "needs root to run the operator as another user"
want setpriv
tmux_test_begin refused tirvamgr tirvatsr
group=$(id -gn)
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)

chmod 0755 "$work"
cp "$bin/tirvamgr" "$bin/tirvatsr" "$work/"
mkdir -m 0755 "$work/D"
"$work/tirvatsr" --dir "$work" --source sim --flush-ms 200 --detach --pidfile "$work/tsr.pid" || fail "no recorder"
at_exit '"$work/tirvatsr" --dir "$work" --stop --pidfile "$work/tsr.pid" >/dev/null 2>&1'
day="$work/D/$(date +%Y%m%d).frq"
wait_until 10 test -s "$day" || fail "no day file"
chmod 0640 "$day"

"${as_nobody[@]}" "$work/tirvatsr" --dir "$work" --call 00 >"$work/call.out" 2>&1
check "--call refused: status" "1" "$?"
check "--call says why" "1" "$(grep -c "refuses nobody: not in its group $group; to join: sudo usermod -aG $group nobody" "$work/call.out")"

pane_shell "$work" || exit 1
T send-keys "clear; ${as_nobody[*]} ./tirvamgr; echo EXIT=\$?" Enter
wait_for "не входит в группу $group" || fail_later
check "no word of loading it" "0" "$(screen | grep -c 'TIRVATSR.COM')"
check "how to join" "1" "$(screen | grep -c "sudo usermod -aG $group nobody")"
T send-keys Enter  # ПРОДОЛЖИТЬ
wait_for "F1 - Справка, Esc - Выход" || exit 1
T send-keys Enter  # "Анализ": the viewer, on today
wait_for "Просмотр журнала регистрации частоты" || exit 1
T send-keys Enter  # today's file, which nobody may read
wait_for "Нет доступа к файлу" || fail_later
check "not called missing" "0" "$(screen | grep -c 'Нет файла')"
e2e_end
