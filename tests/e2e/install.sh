#!/usr/bin/env bash
# cmake --install lays out a working installation folder: the programs, their texts, the
# example settings and D; moved elsewhere it still works and writes its unit anew, and
# installing again keeps the operator's tirva.cfg, name.txt and tirvatsr.env.
# Usage: install.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
build=$(cd "$bin/.." && pwd)
e2e_begin in  # short names: the DOS paths keep them whole
at_exit '[ -x "$work/moved/tirvatsr" ] && "$work/moved/tirvatsr" --stop >/dev/null 2>&1'

cmake --install "$build" --prefix "$work/tirva" >"$work/install.log" || fail "install: $(cat "$work/install.log")"
inst=$work/tirva
for p in tirvamgr tirvaplt TIRVAEXP tirvatsr tirvadrw; do
  if [ -x "$bin/$p" ]; then [ -x "$inst/$p" ] || fail "$p not installed"; fi
done
for p in tirvamgr tirvaplt TIRVAEXP tirvatsr; do [ -x "$inst/$p" ] || fail "$p missing"; done
for t in HELP.TXT name.txt instreg.txt tirva.cfg tirvatsr.env; do cmp -s "$src/data/$t" "$inst/$t" || fail "$t differs"; done
[ -d "$inst/D" ] || fail "no D folder"
for p in "$inst"/tirva* "$inst"/TIRVAEXP; do
  [ -f "$p" ] && [ -x "$p" ] || continue
  if readelf -d "$p" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then fail "$p looks for libraries in the build"; fi
done

# Somewhere else than where it was installed, without any TIRVA_ setting.
mv "$inst" "$work/moved"
inst=$work/moved
unset TIRVA_CONFIG
"$inst/tirvamgr" /? | grep -q TIRVATSR || fail "tirvamgr help page"
"$inst/tirvatsr" --make-history 1 2>/dev/null || fail "history into the installation's own D"
day=$(date -d yesterday +%Y%m%d)
[ -s "$inst/D/$day.frq" ] || fail "no day file $day"
"$inst/tirvatsr" --detach 2>/dev/null || fail "recorder did not start"
[ "$("$inst/tirvatsr" --call 00 | cut -c1-5)" = "AL=FF" ] || fail "recorder does not answer"
"$inst/tirvatsr" --stop >/dev/null 2>&1 || fail "recorder did not stop"
cd "$inst"
./TIRVAEXP 'D\*' >/dev/null || fail "TIRVAEXP"
[ -s "D/$day.DBF" ] || [ -s "D/$day.dbf" ] || fail "no table: $(ls D)"
shown=$(date -d yesterday +%d/%m/%Y)
./tirvaplt "$shown" 00:00:00 "$shown" 24:00:00 50.20 49.80 --png "$work/day.png" || fail "tirvaplt"
[ -s "$work/day.png" ] || fail "no graph"
if [ -x ./tirvadrw ]; then
  ./tirvadrw "$(date -d yesterday +%d.%m.%Y)" 1572998 0 50200 49800 >/dev/null || fail "tirvadrw"
  [ -s "D/${day}_0000-2400.pdf" ] || fail "no drawing: $(ls D)"
fi

# The unit still names the first folder; --write-unit names this one.
grep -qF "$work/tirva/tirvatsr\"" "$inst/tirvatsr.service" || fail "installed unit: $(grep ExecStart "$inst/tirvatsr.service")"
"$inst/tirvatsr" --write-unit >"$work/unit.out" || fail "--write-unit"
grep -qF "sudo cp $inst/tirvatsr.service /etc/systemd/system/" "$work/unit.out" || fail "no next step: $(cat "$work/unit.out")"
grep -qx "ExecStart=\"$inst/tirvatsr\" --dir \"$inst\" .*" "$inst/tirvatsr.service" || fail "written unit: $(grep ExecStart "$inst/tirvatsr.service")"
! grep -qF "$work/tirva/" "$inst/tirvatsr.service" || fail "the old folder is still named"

# Installing again brings the programs up to date and keeps the operator's settings, the
# station's name, the service's source and the modes a service set-up gave the folders.
echo "video = mono" >>"$inst/tirva.cfg"
printf 'Подстанция Северная\n' >"$inst/name.txt"
echo "TIRVA_SOURCE=alsa:hw:1,0" >>"$inst/tirvatsr.env"
for t in tirva.cfg name.txt tirvatsr.env; do cp "$inst/$t" "$work/$t.kept"; done
chmod 2770 "$inst/D"
cmake --install "$build" --prefix "$inst" >/dev/null || fail "second install"
for t in tirva.cfg name.txt tirvatsr.env; do cmp -s "$inst/$t" "$work/$t.kept" || fail "$t replaced"; done
[ "$(stat -c %a "$inst/D")" = 2770 ] || fail "D's mode reset to $(stat -c %a "$inst/D")"
[ -s "$inst/D/$day.frq" ] || fail "day file gone"
echo "install: ok"
