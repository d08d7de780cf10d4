#!/usr/bin/env bash
# tirvatsr --grid-time-from: the live grid time starts where tirvarep's grid time ends
# over the same day files (gaps and a voltage loss adding nothing), then goes on live.
# Usage: tsr_grid_time_from.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
tsr=$bin/tirvatsr
e2e_begin tg
inst=$work/inst
mkdir -p "$inst/D" "$work/csv"
cp "$bin/tirvarep" "$inst/"
at_exit '"$tsr" --stop --dir "$inst" >/dev/null 2>&1'
first=$(date -d '3 days ago' +%d.%m.%Y)
second=$(date -d '2 days ago' +%d.%m.%Y)

# Two past days read every cycle: the first an hour at 50.02 Hz from 01:00, then after
# a gap half an hour at 49.98 Hz; the second 20 minutes at 50.01 Hz with a voltage loss
# in the middle. No TIRVA_.INI: both programs take the recorder's rules as not known.
python3 - "$inst/D" "$(date -d '3 days ago' +%Y%m%d)" "$(date -d '2 days ago' +%Y%m%d)" <<'PY'
import os, struct, sys
folder, first, second = sys.argv[1:]
def ticks(us):
    return us * 1193180 // 65536000000
def run(out, from_s, seconds, period):
    t = from_s * 1000000
    for _ in range(seconds * 1000000 // period):
        t += period
        out += struct.pack("<IH", ticks(t), period)
a = bytearray()
run(a, 3600, 3600, 19992)
run(a, 9000, 1800, 20008)
b = bytearray()
run(b, 600, 600, 19996)
b += struct.pack("<IH", ticks(1200 * 1000000 + 5000), 0xFFFF)
run(b, 1230, 600, 19996)
for name, data in ((first, a), (second, b)):
    open(os.path.join(folder, name + ".frq"), "wb").write(bytes(data))
PY

# What the report says the grid time was at the end of the second day.
(cd "$inst" && ./tirvarep "$first" "$second" --grid-time-from "$first" --csv "$work/csv" >/dev/null) ||
  fail "tirvarep"
report=$(python3 -c 'import csv, sys; print(list(csv.DictReader(open(sys.argv[1])))[-1]["grid_time_end_s"])' \
  "$work/csv/completeness.csv")
[ -n "$report" ] || fail "no grid time in completeness.csv"

# Refused: a day that is none, and the option without the metrics it is for.
for bad in "--grid-time-from 31.02.2026 --metrics 9" "--grid-time-from $first"; do
  set +e
  # shellcheck disable=SC2086
  "$tsr" --dir "$inst" $bad 2>"$work/bad.err"
  rc=$?
  set -e
  [ $rc -eq 2 ] && grep -q -- "--grid-time-from" "$work/bad.err" || fail "$bad: status $rc $(cat "$work/bad.err")"
done

# A steady 50 Hz live (its grid clock keeps time): the figure stays where the files left it.
printf '\0\0\0\0\x20\x4e' >"$work/const.frq"
port=$(free_port)
"$tsr" --dir "$inst" --source "replay:$work/const.frq" --metrics "$port" --grid-time-from "$first" --detach \
  2>"$work/start.err" || fail "start: $(cat "$work/start.err")"
grep -q "grid time from 2 day files since $first" "$work/start.err" || fail "no grid time line: $(cat "$work/start.err")"
page() { python3 -c 'import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1], timeout=20).read().decode())' \
  "http://127.0.0.1:$port/metrics"; }
live_known() { page >"$work/page" && awk '$1 == "tirva_frequency_hertz" { found = $2 == 50 } END { exit !found }' "$work/page"; }
wait_until 10 live_known || fail "no live reading"
live=$(awk '$1 == "tirva_grid_time_deviation_seconds" { print $2 }' "$work/page")
python3 -c 'import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); sys.exit(abs(a - b) > 2e-6 or abs(a) < 0.5)' \
  "$live" "$report" || fail "grid time $live, the report's $report"
echo "tsr_grid_time_from: ok ($live s)"
