#!/usr/bin/env bash
# Tables made by TIRVAEXP, read back by an independent dBase reader (shapelib's dbfdump).
# Usage: dbf_dbfdump.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
need dbfdump
e2e_begin dbf_dbfdump.
cd "$work"

# A day of readings with the special periods, the day's last ticks and random values;
# the expected rows come from exact fractions and Python's own "%02.3f".
python3 - <<'PY'
import random, struct
from fractions import Fraction
random.seed(20240131)
recs = [(0, 20000), (9, 0), (10, 0xFFFF), (18, 10000), (1024, 1024), (25600, 25600),
        (786520, 20325), (1572998, 19999), (1573039, 20001)]
recs += sorted((random.randrange(1573040), random.randrange(65536)) for _ in range(5000))
with open("20240131.frq", "wb") as f:
    for t, p in recs:
        f.write(struct.pack("<IH", t, p))
    f.write(b"\x07\x07\x07")  # part of a record
with open("expected.txt", "w") as f:
    for t, p in recs:
        s = int(Fraction(t * 65536, 1193180) + Fraction(1, 2))
        hz = "%02.3f" % (99.999 if p == 0 else 1000000.0 / p)
        f.write("%02u:%02u:%02u %s\n" % (s // 3600, s % 3600 // 60, s % 60, hz[:6]))
PY

"$bin/TIRVAEXP" 20240131
test -f 20240131.DBF

# Field descriptions: names in code page 866, types, widths, decimals.
dbfdump -h 20240131.DBF | sed -n 1,2p | iconv -f CP866 -t UTF-8 > fields.txt
cat > fields_expected.txt <<'TXT'
Field 0: Type=C/String, Title=`Время', Width=8, Decimals=0
Field 1: Type=F/Double, Title=`Частота', Width=6, Decimals=3
TXT
diff -u fields_expected.txt fields.txt

# Rows, raw: the first line is the column titles.
dbfdump -r 20240131.DBF | tail -n +2 | sed 's/ *$//' > rows.txt
diff -u expected.txt rows.txt
echo "dbfdump read $(wc -l < rows.txt) rows as written"
