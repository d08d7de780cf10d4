#!/usr/bin/env bash
# Each program's --help and --version, what a wrong command line gives, and the manual
# pages as cmake --install lays them out: every program has one, and each reads cleanly.
# Usage: command_lines.sh BIN_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
build=$(cd "$bin/.." && pwd)
e2e_begin cl
need mandoc man
cp "$bin/tirvaplt" "$bin/tirvadrw" "$bin/tirvarep" "$bin/TIRVAEXP" "$work/"
cd "$work"

# program | its --help begins with | status of a wrong command line | that command line
while IFS='|' read -r program help bad args; do
  read -ra words <<<"$args"
  run=("$bin/$program")
  [ -x "$work/$program" ] && run=("$work/$program")
  "${run[@]}" --version >"$work/out" 2>"$work/err"
  check "$program --version" "0|$program (Tirva) ok" "$?|$(sed 's/[0-9]\+\.[0-9]\+\.[0-9]\+$/ok/' "$work/out")"
  "${run[@]}" --help >"$work/out" 2>"$work/err"
  status=$?
  first=$(head -1 "$work/out")
  check "$program --help" "0|$help|" "$status|${first:0:${#help}}|$(cat "$work/err")"
  "${run[@]}" "${words[@]}" >"$work/out" 2>"$work/err"
  check "$program ${words[*]}" "$bad" "$?"
done <<'CASES'
tirvatsr|usage: tirvatsr|2|--bogus
tirvatsr|usage: tirvatsr|2|--dir
tirvadrw|Вызов: tirvadrw|2|--bogus
tirvarep|Вызов: tirvarep|2|--bogus
tirvaplt|Вызов: tirvaplt|255|--bogus
TIRVAEXP|Программа преобразования .FRQ файлов|2|a b c
escp2png|usage: escp2png|2|--bogus
tirvahub|usage: tirvahub|2|--bogus
tirvahub|usage: tirvahub|2|--mqtt mqtt://h/p
CASES
# A wrong command line is told with the synopsis, not buried under every option's text.
"$bin/tirvatsr" --reading quick >"$work/out" 2>"$work/err"
check "tirvatsr wrong line: the error first, the synopsis, the way to --help" \
  "tirvatsr: --reading takes clean or f|usage: tirvatsr|tirvatsr --help tells what each option does." \
  "$(head -1 "$work/err" | cut -c1-36)|$(sed -n 2p "$work/err" | cut -c1-15)|$(tail -1 "$work/err")"
[ "$(wc -l <"$work/err")" -le 15 ] || fail_later "tirvatsr's wrong-line text is $(wc -l <"$work/err") lines long"
# TIRVAEXP takes one word as its pattern: a pattern that matches nothing writes nothing.
"$work/TIRVAEXP" 'D\*' >"$work/out" 2>&1
check "TIRVAEXP, no match" "0|" "$?|$(cat "$work/out")"

cmake --install "$build" --prefix "$work/inst" >"$work/install.log" || fail "install: $(cat "$work/install.log")"
[ -x "$work/inst/escp2png" ] || fail_later "escp2png is not installed"
for page in tirvamgr.1 tirvaplt.1 TIRVAEXP.1 tirvadrw.1 tirvarep.1 tirvatsr.1 tirvahub.1 escp2png.1 tirva-dayfile.5 tirva-ini.5; do
  f=$work/inst/man/man${page##*.}/$page
  [ -f "$f" ] || { fail_later "no manual page $page"; continue; }
  mandoc -T lint -W warning "$f" >"$work/lint" 2>&1 || fail_later "$page: $(cat "$work/lint")"
  MANWIDTH=80 man -l "$f" 2>"$work/man.err" | grep -q "^NAME" || fail_later "$page does not render: $(cat "$work/man.err")"
done
# man finds them for a folder on PATH, as an installation is used.
PATH=$work/inst:$PATH MANWIDTH=80 man -w tirvatsr 2>/dev/null | grep -qF "$work/inst/man/man1/tirvatsr.1" ||
  fail_later "man does not find the installation's pages from PATH: $(PATH=$work/inst:$PATH man -w tirvatsr 2>&1)"
e2e_end "command_lines: ok"
