#!/usr/bin/env bash
# tirvarep from an installation folder: exit statuses, the table, the CSV files read back
# by Python's csv module, the PDF through poppler. $1 = bin dir, $2 = source dir.
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
e2e_begin rp
need pdfinfo pdftotext pdftoppm
py=/usr/bin/python3  # Debian's own, with its csv module
mkdir -p "$work/D" "$work/out"
cp "$bin/tirvarep" "$bin/name.txt" "$work/"
cd "$work"
expect_status() {  # expected status, description, command...
  local want=$1 what=$2; shift 2
  "$@" >"$work/stdout" 2>"$work/stderr"
  local got=$?
  if [ "$got" != "$want" ]; then
    fail_later "$what: status $got, expected $want"; cat "$work/stderr"
  fi
}

# Two days recorded a reading every 50 cycles (TIRVA_.INI says so): on the 15th 50 Hz
# with 600 mHz too low for 30 s from 12:00:00; on the 16th no voltage for 20 s from
# 06:00:00 and nothing after 12:00:00.
"$py" - "$work" <<'PY'
import struct, sys, os
work = sys.argv[1]
ini = bytearray(36)
struct.pack_into("<7H", ini, 0, 0, 20000, 20325, 50, 50, 0, 0)
open(os.path.join(work, "TIRVA_.INI"), "wb").write(bytes(ini))
TICK = 65536 / 1193180
def ticks(s): return int(s / TICK)
for day, stop in (("20240115", 86400), ("20240116", 43200)):
    out, t = [], 0.0
    while True:
        lost = day == "20240116" and 21600 <= t < 21620
        if lost:
            out.append(struct.pack("<IH", ticks(t), 0xFFFF))
            t = 21620.0
            continue
        f = 49.4 if day == "20240115" and 43200 <= t < 43230 else 50.0
        p = round(1e6 / f)
        if t + 50 * p / 1e6 > stop: break
        out.append(struct.pack("<IH", ticks(t + p / 1e6), p))
        t += 50 * p / 1e6
    open(os.path.join(work, "D", day + ".frq"), "wb").write(b"".join(out))
PY

expect_status 2 "no arguments" ./tirvarep
grep -q "tirvarep" "$work/stderr" || fail_later "no usage on stderr"
expect_status 2 "a malformed date" ./tirvarep 15-01-2024
expect_status 2 "the end before the start" ./tirvarep 16.01.2024 15.01.2024
expect_status 2 "an unknown nominal" ./tirvarep 15.01.2024 --nominal 55
expect_status 2 "an unknown option" ./tirvarep 15.01.2024 --speed
expect_status 1 "no day file in the range" ./tirvarep 01.02.2024
[ "$(wc -l <"$work/stderr")" = 1 ] || fail_later "no day file: not one line"

expect_status 0 "the table" ./tirvarep 15.01.2024 16.01.2024
grep -q "EN 50160" "$work/stdout" || fail_later "table: no EN 50160 part"
grep -q "Качество частоты с 15.01.2024 по 16.01.2024" "$work/stdout" || fail_later "table: no heading in UTF-8"

expect_status 1 "CSV into a missing folder" ./tirvarep 15.01.2024 --csv "$work/none"
[ -e "$work/none" ] && fail_later "a missing folder was made"
echo old >"$work/out/indicators.csv"
expect_status 0 "CSV and PDF" ./tirvarep 15.01.2024 16.01.2024 --csv "$work/out" --pdf "$work/out/report.pdf"
ls "$work/out" | grep -vE '^(values10s|values1s|values1min|indicators|events|gaps|completeness|grid_time)\.csv$|^report\.pdf$' &&
  fail_later "files beside the report (temporary ones left?)"

"$py" - "$work/out" <<'PY' || fail_later "CSV files"
import csv, os, sys
out = sys.argv[1]
def rows(name, header):
    with open(os.path.join(out, name), newline="", encoding="utf-8") as f:
        r = list(csv.reader(f))
    assert r[0] == header.split(","), (name, r[0])
    return r[1:]
values = rows("values10s.csv", "time,utc,frequency_hz,cycles,flag")
assert len(values) == 2 * 8640, len(values)
assert values[0][0] == "2024-01-15T00:00:00.0" + values[0][0][21:] and values[0][1].endswith("Z")
good = [r for r in values if r[4] == "0"]
ind = {r[0]: float(r[1]) for r in rows("indicators.csv", "name,value,unit")}
assert ind["N"] == len(good), (ind["N"], len(good))
n1 = sum(abs(float(r[2]) - 50) > 0.5 for r in good)
assert ind["N1"] == n1 and n1 == 3, n1
assert ind["N2"] == 0 and ind["en50160_met"] == 1
# Flagged: the loss and the afternoon of the 16th, nothing measured after 12:00.
assert all(r[4] == "1" and r[2] == "" for r in values if r[0] >= "2024-01-16T12:00:10")
seconds = rows("values1s.csv", "time,utc,frequency_hz,cycles,flag")
ok = [float(r[2]) for r in seconds if r[4] == "0"]
assert abs(sum(ok) / len(ok) - ind["mean_hz"]) < 1e-6
assert ind["seconds_below_standard_range"] == sum(f < 49.95 for f in ok)
assert abs(ind["minutes_below_200mhz"] * 60 - sum(f < 49.8 for f in ok)) < 0.05
events = rows("events.csv", "start,start_utc,end,end_utc,duration_s,kind,extreme_hz,extreme_deviation_mhz,"
              "extreme_time,time_to_extreme_s,max_rocof_hz_per_s,time_back_within_s")
assert len(events) == 2, events
dip, loss = events
assert dip[0].startswith("2024-01-15T1") and "frequency" in dip[5] and abs(float(dip[7]) + 600) < 5, dip
assert loss[0].startswith("2024-01-16T06:00:0") and "voltage" in loss[5], loss
gaps = rows("gaps.csv", "start,start_utc,end,end_utc,duration_s,kind")
kinds = [(g[0][:16], g[5], float(g[4])) for g in gaps]
assert len(gaps) == 2 and kinds[0][:2] == ("2024-01-16T06:00", "no_voltage") and abs(kinds[0][2] - 20) < 1, kinds
assert kinds[1][1] == "missing" and abs(kinds[1][2] - 43200) < 2 and gaps[1][2].startswith("2024-01-17T00:00:00"), kinds
days = rows("completeness.csv", "date,expected_readings,present_readings,no_voltage_readings,covered_s,missing_s,"
            "no_voltage_s,grid_time_end_s")
for d, name in zip(days, ("20240115", "20240116")):
    assert int(d[2]) == os.path.getsize(os.path.join(out, "..", "D", name + ".frq")) // 6, d
assert abs(int(days[0][1]) - int(days[0][2])) <= 2, days[0]
assert abs(float(days[1][5]) - 43200) < 2 and abs(float(days[1][6]) - 20) < 1, days[1]
grid = rows("grid_time.csv", "time,utc,grid_time_s,gap")
assert len(grid) == 2 * 1440 and grid[-1][2] == "" and grid[-1][3] == "1"
# 30 s at 49.4 Hz: the grid clock falls behind by 30 * 0.6 / 50 = 0.36 s.
assert abs(float(days[0][7]) + 0.36) < 0.01, days[0][7]
PY

# Grid time counted from the 15th, the 16th reported: the day's end value carries the
# 15th's -0.36 s; and a dip of 600 mHz is no event beyond 700 mHz (the loss still is).
mkdir "$work/from"
expect_status 0 "grid time from an earlier day" ./tirvarep 16.01.2024 --grid-time-from 15.01.2024 --csv "$work/from" \
  --events-beyond 700
"$py" - "$work/out" "$work/from" <<'PY' || fail_later "grid time from an earlier day, events beyond"
import csv, os, sys
def rows(d, name): return list(csv.reader(open(os.path.join(d, name), newline="")))[1:]
both, later = rows(sys.argv[1], "completeness.csv"), rows(sys.argv[2], "completeness.csv")
assert len(later) == 1 and later[0][0] == "2024-01-16", later
assert abs(float(later[0][7]) - float(both[1][7])) < 1e-6, (later, both)
assert [e[5] for e in rows(sys.argv[2], "events.csv")] == ["voltage"]
PY

pdfinfo "$work/out/report.pdf" >"$work/info" || fail_later "pdfinfo"
grep -q "A4" "$work/info" || fail_later "PDF not A4"
[ "$(awk '/^Pages:/ {print $2}' "$work/info")" -ge 2 ] || fail_later "PDF: fewer than 2 pages"
pdftotext "$work/out/report.pdf" "$work/text" || fail_later "pdftotext"
for t in "$(cat "$work/name.txt" | iconv -f CP866 -t UTF-8 | tr -d '\r' | head -1)" "Качество частоты" \
  "EN 50160: частота в норме" "Отклонение времени сети" "События" "Полнота"; do
  grep -qF "$t" "$work/text" || fail_later "PDF text lacks: $t"
done
pdftoppm -r 40 -f 1 -l 1 -gray "$work/out/report.pdf" "$work/page" || fail_later "pdftoppm"
"$py" - "$work"/page*.pgm <<'PY' || fail_later "the rendered page is blank"
import sys
data = open(sys.argv[1], "rb").read()
pixels = data[data.index(b"255\n") + 4:]
dark = sum(b < 128 for b in pixels)
assert dark > len(pixels) // 200, dark
PY
e2e_end "tirvarep from its installation"
