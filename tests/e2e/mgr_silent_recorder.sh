#!/usr/bin/env bash
# The service program in tmux with a recorder that dies (kill -9) or stalls (kill -STOP):
# the live reading goes after about 2 s and comes back by itself; the parameters in
# TIRVA_.INI and in the recorder stay what they were, never zeros or values of a read
# that nobody answered. Usage: mgr_silent_recorder.sh BIN_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
. "$lib/tmux_screen.sh"
tmux_test_begin mgr_silent tirvamgr tirvatsr
stop_recorder() {
  if [ -s "$work/tsr.pid" ]; then
    kill -CONT "$(cat "$work/tsr.pid")" 2>/dev/null
    "$work/tirvatsr" --dir "$work" --stop --pidfile "$work/tsr.pid" >/dev/null 2>&1
  fi
}
at_exit stop_recorder

cp "$bin/tirvamgr" "$bin/tirvatsr" "$work/"
mkdir -p "$work/D"
# Thresholds 51 and 49 Hz, rates 5 and 50 cycles, deviation 4, noise cut 2; then the
# program's own words.
python3 - "$work/TIRVA_.INI" <<'PY'
import struct, sys
open(sys.argv[1], 'wb').write(struct.pack('<18H', 4, 19607, 20408, 5, 50, 0, 2,
                                          60, 1, 5, 0, 0, 0, 0, 40000, 10000, 0, 18))
PY
params() { head -c 14 "$work/TIRVA_.INI" | od -An -tu2 | tr -s ' ' | sed 's/^ //'; }
stored=$(params)
recorder_up() { "$work/tirvatsr" --dir "$work" --source sim --detach --pidfile "$work/tsr.pid" 2>/dev/null; }
# The recorder's upper threshold (function 12h), its BX in decimal.
recorder_upper() { echo $((16#$("$work/tirvatsr" --dir "$work" --call 12 2>/dev/null | sed -n 's/.*BX=\([0-9A-F]*\).*/\1/p'))); }
digits() { screen | sed -n '14,21p' | grep -c '█'; }
digits_are() {  # shown (1) or gone (0)
  if [ "$1" = 1 ]; then [ "$(digits)" -gt 0 ]; else [ "$(digits)" = 0 ]; fi
}
wait_digits() {  # shown (1) or gone (0), within 10 s
  local poll_step=0.02
  wait_until 10 digits_are "$1"
}

recorder_up || fail "the recorder did not start"
pane_shell "$work" || exit 1
T send-keys "clear; ./tirvamgr; echo EXIT=\$?" Enter
wait_for "F1 - Справка, Esc - Выход" || exit 1
wait_digits 1 || { screen; fail "no reading at start"; }

# Killed: the reading goes without a key and comes back with a new recorder.
kill -KILL "$(cat "$work/tsr.pid")"
wait_digits 0; check "reading gone after the recorder died" "0" "$(digits)"
recorder_up || fail "the recorder did not start again"
wait_digits 1; check "reading back with the restarted recorder" "1" "$( [ "$(digits)" -gt 0 ] && echo 1 || echo 0)"

# Paused: the window opens on the stored values; after the recorder goes on, a Down
# sends it those, not what the stalled read would have given.
kill -STOP "$(cat "$work/tsr.pid")"
wait_digits 0; check "reading gone while the recorder is stopped" "0" "$(digits)"
T send-keys Left Left Enter  # "Настройка"
wait_for "TIRVATSR.COM" || fail_later
T send-keys Enter  # ПРОДОЛЖИТЬ
wait_for "Изменение параметров резидента регистратора частоты" || fail_later
check "upper threshold on the stopped recorder" "1" "$(row 3 | grep -c ': *51\.00')"
check "lower threshold on the stopped recorder" "1" "$(row 4 | grep -c ': *49\.000')"
kill -CONT "$(cat "$work/tsr.pid")"
sleep 1
T send-keys Down
check_soon "recorder's upper threshold after the Down" "19607" recorder_upper
T send-keys Escape
wait_for "Корректировка" || fail_later
check "TIRVA_.INI after the window" "$stored" "$(params)"
wait_digits 1; check "reading back once the recorder goes on" "1" "$( [ "$(digits)" -gt 0 ] && echo 1 || echo 0)"

# Killed again: "Анализ" reads the thresholds, then the exit saves: the stored words.
kill -KILL "$(cat "$work/tsr.pid")"
rm -f "$work/tsr.pid"
T send-keys Right Right Enter  # "Анализ"
wait_for "Просмотр журнала регистрации частоты" || fail_later
sleep 0.3
T send-keys Escape
wait_for "Корректировка" || fail_later
mgr_quit || fail_later
check "TIRVA_.INI at the exit" "$stored" "$(params)"

e2e_end
