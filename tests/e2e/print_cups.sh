#!/usr/bin/env bash
# Printing through a real CUPS (cupsd as a plain process with a queue of its own): the log
# viewer's table goes to lp as a job titled by its day, in UTF-8; a queue that CUPS does
# not know shows the "not ready" box, and lp's reason reaches the log.
# Usage: print_cups.sh BIN_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
. "$lib/tmux_screen.sh"
want cupsd lpadmin lp lpstat
tmux_test_begin print tirvamgr
cups=$work/cups
mkdir -p "$cups"/{etc,spool,tmp,cache,state,log}
chmod 0777 "$cups/tmp"
# A root cupsd drops to lp for its children, which then need to reach these folders.
owner=""
if [ "$(id -u)" = 0 ]; then
  owner="User lp
Group lp"
  chmod 0755 "$work"
fi
cat >"$cups/etc/cupsd.conf" <<CONF
Listen $cups/sock
LogLevel info
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$cups/etc/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $cups/etc
RequestRoot $cups/spool
TempDir $cups/tmp
CacheDir $cups/cache
StateDir $cups/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
SystemGroup $(id -gn)
$owner
CONF
cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" >"$cups/cupsd.out" 2>&1 &
cupsd_pid=$!
at_exit 'kill "$cupsd_pid" 2>/dev/null; wait "$cupsd_pid" 2>/dev/null'
export CUPS_SERVER=$cups/sock
wait_until 30 lpstat -r >/dev/null 2>&1 || fail "cupsd does not answer: $(cat "$cups/cupsd.out")"
: >"$cups/printed"
chmod 0666 "$cups/printed"
add_queue() { lpadmin -p tirvatest -E -v "file://$cups/printed" -m raw 2>"$cups/lpadmin.err"; }
wait_until 30 add_queue || fail "lpadmin: $(cat "$cups/lpadmin.err") $(tail -5 "$cups/log/error_log")"

cp "$bin/tirvamgr" "$work/"
mkdir -p "$work/D"
day=$(date +%Y%m%d)
python3 -c 'import struct, sys
open(sys.argv[1], "wb").write(b"".join(struct.pack("<IH", 1000 + 20 * i, 20100) for i in range(10)))' "$work/D/$day.frq"
today=$(date +%d.%m.%Y)

print_table() {  # in a fresh tirvamgr: F2 in the log viewer, and yes
  pane_shell "$work" || return 1
  T send-keys "clear; ./tirvamgr 2>$work/stderr; echo EXIT=\$?" Enter
  wait_for "TIRVATSR.COM" || return 1
  T send-keys Enter
  wait_for "F1 - Справка, Esc - Выход" || return 1
  T send-keys Enter
  wait_for "Просмотр журнала регистрации частоты" || return 1
  T send-keys F2
  wait_for "Вывести на печать" || return 1
  T send-keys Enter
}

printf 'prn = lp:tirvatest\n' >"$work/tirva.cfg"
print_table || fail "could not print"
job_line() { grep -s "^tirvatest " "$cups/log/page_log"; }
wait_until 30 job_line >/dev/null || fail "no job reached CUPS: $(lpstat -W all -o 2>&1)"
# page_log: printer user job-id [time] total pages - host job-name media sides
check "job title" "Частота $today" "$(job_line | sed 's/.* total [0-9]* - [^ ]* \(.*\) - -$/\1/')"
data=$(ls "$cups/spool"/d*-001 2>/dev/null | head -1)
[ -n "$data" ] && grep -q "РЕЗУЛЬТАТЫ ИЗМЕРЕНИЙ ЧАСТОТЫ СИЛОВОЙ СЕТИ" "$data" || fail_later "the job is not the table in UTF-8"
wait_for "Просмотр журнала регистрации частоты" || fail_later
T send-keys Escape
wait_for "Корректировка" || fail_later
mgr_quit || fail_later
tmux_end

# A queue CUPS does not know: "not ready", and lp's own words in the log.
printf 'prn = lp:nosuch\n' >"$work/tirva.cfg"
print_table || fail "could not print"
wait_for "ПОВТОРИТЬ" || fail_later "no \"not ready\" box"
wait_until 10 grep -q "refused" "$work/stderr" 2>/dev/null
check "lp's reason" "1" "$(grep -c "print job \"Частота $today\" to nosuch refused (lp status 1): lp: .*does not exist" "$work/stderr")"
e2e_end "print_cups: ok"
