#!/usr/bin/env bash
# TIRVAEXP as the operator runs it: console texts, exit status, folders with Cyrillic
# names, an input it cannot open, a disk that fills up. Nothing already converted may
# be damaged by a later failure.
# Usage: dbf_convert.sh BIN_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
exe=$bin/TIRVAEXP
export LC_ALL=C.UTF-8
e2e_begin dbf_convert.
mnt=""
at_exit '[ -n "$mnt" ] && umount "$mnt" 2>/dev/null'
cd "$work"

# n dense records (one every tick) into a day file.
day() { python3 -c "import struct,sys; sys.stdout.buffer.write(b''.join(struct.pack('<IH', t, 20000 + t % 50) for t in range($2)))" > "$1"; }
# Checks the frame of a table: size 97 + 15n + 1, count n at offset 4, 1Ah last.
table_ok() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read()
n = int(sys.argv[2])
ok = len(b) == 97 + 15 * n + 1 and struct.unpack_from("<I", b, 4)[0] == n and b[-1] == 0x1A and b[96] == 0x0D
sys.exit(0 if ok else 1)
PY
}
expect_console() {  # expected text, actual text, what
  [ "$1" == "$2" ] || fail_later "$3: console was [$2], expected [$1]"
}

# --- Usage text on a wrong argument count, exit status 1.
usage='Программа преобразования .FRQ файлов регистрации частоты
в файлы формата DBase (.DBF).
Запуск:
 TIRVAEXP.EXE  [имя .FRQ файла [имя выходного каталога]].
Имя файла можно задавать с помощью шаблона (* или ?).
Имя выходного каталога можно не задавать'
out=$("$exe"); rc=$?
expect_console "$usage" "$out" "no arguments"
[ $rc -eq 2 ] || fail_later "usage exit status $rc"
out=$("$exe" a b c); expect_console "$usage" "$out" "three arguments"

# --- Folders with Cyrillic names, given as DOS paths relative to the current folder.
mkdir Данные Выход
day Данные/20240101.frq 100
day Данные/20240102.frq 0
out=$("$exe" 'Данные\2024*' Выход); rc=$?
expect_console "" "$out" "Cyrillic folders"
[ $rc -eq 0 ] || fail_later "Cyrillic folders exit status $rc"
table_ok Выход/20240101.DBF 100 || fail_later "Выход/20240101.DBF"
table_ok Выход/20240102.DBF 0 || fail_later "Выход/20240102.DBF"
out=$("$exe" 'Данные\2024*' Нет); rc=$?
expect_console 'Не могу создать файл Нет\20240101.DBF.' "$out" "missing output folder"
[ $rc -eq 1 ] || fail_later "missing output folder exit status $rc"

# --- Nothing matches: nothing printed, nothing written.
before=$(ls -R)
out=$("$exe" "$work/2023*" "$work/Выход"); rc=$?
expect_console "" "$out" "no match"
[ $rc -eq 0 ] && [ "$before" == "$(ls -R)" ] || fail_later "no match changed something (status $rc)"

# --- An input that cannot be opened ends the run; the table before it stays whole.
mkdir in res
day in/20240101.frq 30; day in/20240102.frq 30; day in/20240103.frq 30
chmod 000 in/20240102.frq
chmod 755 "$work" in res   # the run below may be without root's rights
chmod 777 res
if [ "$(id -u)" -eq 0 ]; then
  run_unprivileged() { setpriv --bounding-set=-dac_override,-dac_read_search "$@"; }
else
  run_unprivileged() { "$@"; }
fi
out=$(run_unprivileged "$exe" "$work/in/2024*" "$work/res"); rc=$?
expect_console "Не могу открыть файл $work/in/20240102.FRQ." "$out" "unreadable input"
[ $rc -eq 1 ] || fail_later "unreadable input exit status $rc"
table_ok res/20240101.DBF 30 || fail_later "table before the unreadable input"
[ ! -e res/20240103.DBF ] || fail_later "conversion went on after the unreadable input"
chmod 644 in/20240102.frq

# --- A FIFO among the day files is no normal file: passed by, the others converted
# (the guard only ends a hang).
mkdir fifo
day fifo/20240101.frq 5; mkfifo fifo/20240102.frq; day fifo/20240103.frq 7
out=$(timeout 60 "$exe" "$work/fifo/2024*" "$work/fifo"); rc=$?
expect_console "" "$out" "FIFO among the day files"
[ $rc -eq 0 ] || fail_later "FIFO among the day files exit status $rc"
table_ok fifo/20240101.DBF 5 && table_ok fifo/20240103.DBF 7 || fail_later "tables around the FIFO"
[ ! -e fifo/20240102.DBF ] || fail_later "a table for the FIFO"

# --- /dev/full as a table: the header write fails and the run ends.
mkdir full
ln -s /dev/full full/20240102.DBF
out=$("$exe" "$work/in/2024*" "$work/full"); rc=$?
expect_console "Ошибка записи в файл $work/full/20240102.DBF." "$out" "/dev/full"
[ $rc -eq 1 ] || fail_later "/dev/full exit status $rc"
table_ok full/20240101.DBF 30 || fail_later "table before /dev/full"
[ ! -e full/20240103.DBF ] || fail_later "conversion went on after /dev/full"

# --- A small disk that fills while rows are written (needs the right to mount).
mkdir small
if mount -t tmpfs -o size=64k tmpfs small 2>/dev/null; then
  mnt=$work/small
  mkdir big
  day big/20240101.frq 20000
  day big/20240102.frq 10
  out=$("$exe" "$work/big/2024*" "$work/small"); rc=$?
  expect_console "Ошибка записи в файл $work/small/20240101.DBF.
Ошибка записи в файл $work/small/20240102.DBF." "$out" "full disk"
  [ $rc -eq 1 ] || fail_later "full disk exit status $rc"
  # The table that filled the disk holds whole rows only, with the right count.
  python3 - small/20240101.DBF <<'PY' || fail_later "table on the full disk is not consistent"
import struct, sys
b = open(sys.argv[1], "rb").read()
n = struct.unpack_from("<I", b, 4)[0]
assert n > 0 and len(b) in (97 + 15 * n, 97 + 15 * n + 1), (n, len(b))
assert len(b) == 97 + 15 * n or b[-1] == 0x1A
for i in range(n):
    assert b[97 + 15 * i] == 0x20 and b[97 + 15 * i + 3] == ord(":")
PY
  dbfdump small/20240101.DBF > /dev/null || fail_later "dbfdump cannot read the table of the full disk"
else
  echo "note: tmpfs cannot be mounted here; the full-disk case is covered by /dev/full and the unit tests"
fi

# --- Interrupted (Ctrl+C, SIGTERM, SIGKILL) while a table is written: the table that was
# there stays whole until the new one is, and nothing else is left in the folder.
mkdir cut
day cut/20240101.frq 3
"$exe" "$work/cut/20240101" > /dev/null || fail_later "first conversion of the table to interrupt"
old_sum=$(md5sum < cut/20240101.DBF)
day cut/20240101.frq 1500000
for sig in INT TERM KILL INT TERM KILL; do
  "$exe" "$work/cut/20240101" > /dev/null &
  pid=$!
  sleep 0.0$((RANDOM % 9 + 1))
  kill -s $sig $pid 2>/dev/null
  wait $pid 2>/dev/null
  if [ "$(md5sum < cut/20240101.DBF)" != "$old_sum" ] && ! table_ok cut/20240101.DBF 1500000; then
    fail_later "SIG$sig left a cut table under the final name"
  fi
done
# The instant between naming a file and publishing it may leave a hidden name to a
# killed run; the next run clears it.
"$exe" "$work/cut/20240101" > /dev/null || fail_later "conversion after the interrupted ones"
table_ok cut/20240101.DBF 1500000 || fail_later "the table after the interrupted runs"
left=$(ls -A cut | grep -v -x -e 20240101.frq -e 20240101.DBF)
[ -z "$left" ] || fail_later "interrupted runs left files behind: $left"

e2e_end "all converter runs behaved"
