#!/usr/bin/env bash
# tirvaplt from the command line: exit statuses, the headless export, bad day files.
# $1 = bin dir, $2 = source dir.
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
e2e_begin gc  # 8.3: no ~N alias between the program and its D folder
mkdir -p "$work/D"
cp "$bin/tirvaplt" "$bin/name.txt" "$work/"
cd "$work"
expect_status() {  # expected status, description, command...
  local want=$1 what=$2; shift 2
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" != "$want" ]; then
    fail_later "$what: status $got, expected $want"; cat "$work/err"
  fi
}
day=(15/01/2024 00:00:00 15/01/2024 24:00:00 50.20 49.80)

expect_status 255 "no arguments" ./tirvaplt
[ "$(wc -l <"$work/err")" = 1 ] || fail_later "usage is not one line"
expect_status 0 "--help" ./tirvaplt --help
grep -q "^Вызов: tirvaplt" "$work/out" || fail_later "--help: $(cat "$work/out")"
expect_status 0 "--version" ./tirvaplt --version
grep -qx "tirvaplt (Tirva) [0-9.]*" "$work/out" || fail_later "--version: $(cat "$work/out")"
expect_status 255 "an unknown option" ./tirvaplt --bogus
expect_status 255 "five arguments" ./tirvaplt 15/01/2024 00:00:00 15/01/2024 24:00:00 50.20
expect_status 255 "malformed date" ./tirvaplt 15-01-2024 00:00:00 15/01/2024 24:00:00 50.20 49.80
expect_status 255 "a range of more than a quarter" ./tirvaplt 01/01/2024 00:00:00 03/04/2024 00:00:00 50 49
expect_status 255 "end before start" ./tirvaplt 15/01/2024 10:00:00 15/01/2024 09:59:59 50 49
# No display, as a user without X has it: 254 at once and nothing on stderr (the guard
# only stops a hang, it measures nothing).
# A sanitizer build leaves out what libdbus loses while SDL starts ($sdl_lsan).
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u SDL_VIDEODRIVER)
while IFS='|' read -r what vars; do
  read -ra extra <<<"$vars"
  expect_status 254 "no display: $what" "${no_display[@]}" "${extra[@]}" "$sdl_lsan" timeout 60 ./tirvaplt "${day[@]}"
  [ -s "$work/err" ] && { fail_later "no display: $what: stderr not empty"; cat "$work/err"; }
done <<'CASES'
nothing set|
no XDG_RUNTIME_DIR|-u XDG_RUNTIME_DIR
empty SDL_VIDEODRIVER|SDL_VIDEODRIVER=
a display that cannot be reached|DISPLAY=:4711
a Wayland socket that is missing|XDG_RUNTIME_DIR=/nonexistent WAYLAND_DISPLAY=nowhere-0
CASES

# All days missing: the export still works.
expect_status 0 "export without data" ./tirvaplt "${day[@]}" --png "$work/empty.png"
[ -s "$work/empty.png" ] || fail_later "no export written"
expect_status 1 "export into a missing folder" ./tirvaplt "${day[@]}" --png "$work/none/x.png"

# Day files of any content: random bytes, an odd length, a folder in place of a file.
head -c 600007 /dev/urandom >"$work/D/20240115.frq"
head -c 13 /dev/urandom >"$work/D/20240116.frq"
mkdir "$work/D/20240117.frq"
expect_status 0 "random day files" ./tirvaplt 15/01/2024 00:00:00 14/02/2024 00:00:00 50 49 --png "$work/random.png"
expect_status 0 "random day files, day view" ./tirvaplt "${day[@]}" --png "$work/random_day.png"

e2e_end PASS
