#!/usr/bin/env bash
# What tirvamgr writes before long work reaches a real terminal (tmux) while the work goes
# on: "Ждите..." during a long search of a day file, and the printing progress while the
# printout searches. The day file is long and sparse: one reading that passes the filter at
# its start, then empty records. Usage: wait_text_tmux.sh BIN_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
. "$lib/tmux_screen.sh"
tmux_test_begin wait tirvamgr

cp "$bin/tirvamgr" "$work/"
printf 'prn = file:%s/prn.out\n' "$work" > "$work/tirva.cfg"
mkdir -p "$work/D"
day="$work/D/$(date +%Y%m%d).frq"
printf '\xe8\x03\x00\x00\x84\x4e' > "$day"   # 1000 ticks, 20100 us: 49.751 Hz
truncate -s $((6 * 30000000)) "$day"       # thirty million records of period 0 after it

pane_shell "$work" || exit 1
mgr_start_alone || exit 1
T send-keys Enter  # "Анализ"
wait_for "Просмотр журнала регистрации частоты" || exit 1

# Opening the table searches the whole file for its last page.
T send-keys Enter
seen=no
wait_for "Ждите\.\.\." 10 >/dev/null && seen=yes
check "wait text shown during the search" "yes" "$seen"
wait_for "49\.751" 300 || exit 1
poll_step=0.02 wait_until 300 screen_lacks 'Ждите'
check "wait text gone once the table is complete" "0" "$(screen | grep -c 'Ждите')"

# Printing: after the first record the printout searches the rest of the file.
T send-keys Escape  # back to the start day
sleep 0.3
T send-keys F2
wait_for "Вывести на печать" || exit 1
T send-keys Enter
seen=no
wait_for "Печать: +[0-9]+%" 10 >/dev/null && seen=yes
check "printing progress shown while the printout searches" "yes" "$seen"
done_line=$(printf '      --- Конец печати ---' | iconv -f utf-8 -t cp866)
poll_step=0.02 wait_until 300 grep -qa -- "$done_line" "$work/prn.out" 2>/dev/null
check "printout finished" "1" "$(grep -ca -- "$done_line" "$work/prn.out" 2>/dev/null)"
wait_for "F1-справка, F2-печать" || fail_later
check "progress erased after printing" "0" "$(screen | grep -c 'Печать:')"
e2e_end
