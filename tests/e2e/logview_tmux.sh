#!/usr/bin/env bash
# The log viewer in a real terminal (tmux): a fixture day opened from the menu, the table
# paged, printed to a file through the DOS printer device, the graph program started
# with its arguments while the terminal is handed over, and the drawing export run.
# Usage: logview_tmux.sh BIN_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
. "$lib/tmux_screen.sh"
tmux_test_begin logview tirvamgr

# Characters col..col+len-1 of a screen row (0-based), counted as characters, not bytes.
cells() {
  screen | python3 -c 'import sys; r, c, n = map(int, sys.argv[1:]); l = sys.stdin.read().split("\n")[r]; print(l[c:c + n])' "$@"
}
# The times shown in the table, top to bottom, from one picture of the screen.
table_times() {
  screen | python3 -c 'import re, sys
rows = sys.stdin.read().split("\n")[5:22]
print(" ".join(r[6:16] for r in rows if re.match(r"[0-9]{2}:", r[6:16])))'
}

cp "$bin/tirvamgr" "$work/"
cp "$bin/tirvadrw" "$work/"  # the real drawing export
[ -e "$bin/instreg.txt" ] && cp "$bin/instreg.txt" "$work/"
printf 'prn = file:%s/prn.out\n' "$work" > "$work/tirva.cfg"
# The graph program: a stand-in that keeps its arguments and writes on the handed-over terminal.
cat > "$work/tirvaplt" <<SH
#!/bin/sh
printf '%s\n' "\$*" > "$work/graph.args"
echo "graph stand-in running"
sleep 0.3
SH
chmod +x "$work/tirvaplt"

# Today's day file (the viewer opens on today): 40 readings, one at the lower threshold,
# one without voltage; and the expected table and printout.
day=$(date +%Y%m%d)
mkdir -p "$work/D"
python3 - "$work" "$day" <<'PY'
import struct, sys
work, day = sys.argv[1], sys.argv[2]
recs = []
for i in range(40):
    period = 20100
    if i == 30: period = 20325
    if i == 35: period = 0xFFFF
    recs.append((1000 + 20 * i, period))
with open(f"{work}/D/{day}.frq", "wb") as f:
    for t, p in recs:
        f.write(struct.pack("<IH", t, p))

def clock(t):
    x = t * 65536.0 / 1193180.0 + 0.5
    w = int(x); tenth = int((x - w) * 10.0)
    if tenth >= 10: tenth -= 10; w += 1
    return "%02u:%02u:%02u.%u" % (w // 3600, w % 3600 // 60, w % 60, tenth)

times = [clock(t) for t, _ in recs]
with open(f"{work}/times.txt", "w") as f:
    f.write("\n".join(times) + "\n")
m = " " * 6
d = f"{day[6:8]}.{day[4:6]}.{day[0:4]} "
out = ["\r\n", m + "РЕЗУЛЬТАТЫ ИЗМЕРЕНИЙ ЧАСТОТЫ СИЛОВОЙ СЕТИ\r\n", m + f"Дата: {d}\r\n",
       m + "Интервал времени: 00:00:00  - 24:00:00 \r\n", m + "Интервал частот (Гц): 47.00   - 50.00  \r\n",
       "\r\n", m + "  Время     Частота     Время     Частота\r\n"]
for (t, p), s in zip(recs, times):
    if p == 0xFFFF: out.append(m + s + "  Нет Uвх\r\n")
    elif p >= 20325: out.append(m + s + "  %02.3f *\r\n" % (1e6 / p))
    else: out.append(m + s + "  %02.3f  \r\n" % (1e6 / p))
out.append(m + "--- Конец печати ---\r\n\f")
with open(f"{work}/prn.expected", "wb") as f:
    f.write("".join(out).encode("cp866"))
PY
times() { sed -n "$(($1 + 1)),$(($1 + $2))p" "$work/times.txt" | tr '\n' ' ' | sed 's/ $//'; }

pane_shell "$work" || exit 1
T send-keys "clear; ./tirvamgr; echo EXIT=\$?" Enter

wait_for "TIRVATSR.COM" || exit 1
T send-keys Enter  # no recorder: ПРОДОЛЖИТЬ
wait_for "F1 - Справка, Esc - Выход" || exit 1
T send-keys Enter  # "Анализ" is the current item
wait_for "Просмотр журнала регистрации частоты" || exit 1
today=$(date +%d.%m.%Y)
check "dates of the first opening" "$today    $today" "$(cells 4 45 24)"
check "time range" "00:00:00  24:00:00" "$(cells 8 45 18)"
check "frequency range" "47.00     50.00" "$(cells 12 45 15)"

T send-keys Enter  # the table of today's file, at its end
wait_for "$(times 39 1)" || fail_later
check "opening shows the last page" "$(times 23 17)" "$(table_times)"
check "position bar full" "17" "$(for r in $(seq 5 21); do cells "$r" 29 1; done | grep -c '▒')"
T send-keys PPage
check_soon "PgUp" "$(times 6 17)" table_times
T send-keys Home
check_soon "Home" "$(times 0 17)" table_times
T send-keys Down
check_soon "Down" "$(times 1 17)" table_times
T send-keys End
check_soon "End" "$(times 23 17)" table_times
check "reading without voltage" "1" "$(screen | grep -c "$(times 35 1) │  Нет Uвх")"
T send-keys Escape  # back to the start day
sleep 0.3

T send-keys F2
wait_for "Вывести на печать" || fail_later
T send-keys Enter
wait_until 30 cmp -s "$work/prn.expected" "$work/prn.out" 2>/dev/null
check "printout byte for byte" "" "$(cmp "$work/prn.expected" "$work/prn.out" 2>&1)"

T send-keys F3
wait_for "Просмотр журнала регистрации частоты" 0.4 >/dev/null 2>&1 || true
wait_until 30 test -s "$work/graph.args"
check "graph arguments" "${today//./\/} 00:00:00 ${today//./\/} 24:00:00 50.00 49.20" "$(cat "$work/graph.args" 2>/dev/null)"
wait_for "Просмотр журнала регистрации частоты" || fail_later
sleep 0.5
check "viewer redrawn after the graph" "0" "$(screen | grep -c 'graph stand-in running')"

# F4: the real tirvadrw draws the day while the viewer stays on the screen, and a box
# there says where the drawings went; then tirvadrw's own words when it fails, and a
# word when it is missing.
T send-keys F4
wait_for "Рисунок записан" || fail_later
check "drawings written" "${day}_0000-2400.pdf ${day}_0000-2400.svg" "$(cd "$work/D" && ls "$day"_* | tr '\n' ' ' | sed 's/ $//')"
check "drawing paths in the box" "2" "$(screen | grep -cE "\\\\D\\\\${day}_0000-2400\.(svg|pdf)")"
check "the viewer behind the box" "1" "$(screen | grep -c 'Просмотр журнала регистрации частоты')"
T send-keys Enter
wait_until 10 screen_lacks "Рисунок записан" || fail_later "the box stays"
rm "$work/D/${day}_0000-2400.svg"
mkdir "$work/D/${day}_0000-2400.svg"  # a drawing that cannot take its name
T send-keys F4
wait_for "Не могу создать файл .*${day}_0000-2400\.svg" || fail_later
check "an error box" "1" "$(screen | grep -c 'ОШИБКА')"
T send-keys Enter
wait_until 10 screen_lacks "Не могу создать" || fail_later "the error box stays"
rm "$work/tirvadrw"
T send-keys F4
wait_for "Нет программы tirvadrw" || fail_later
T send-keys Enter
wait_for "Просмотр журнала регистрации частоты" || fail_later

T send-keys Escape  # close the viewer
wait_for "Корректировка" || fail_later
mgr_quit || fail_later
check "nothing of tirvadrw on the screen from before" "0" "$(screen | grep -cE "${day}_0000-2400|tirvadrw")"
e2e_end
