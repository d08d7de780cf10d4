#!/usr/bin/env bash
# TIRVAEXP on one dense day (4 320 000 readings, one every 20 ms) against `cp` of a file
# as large as the table it writes, timed side by side in one run (best of N each).
# Usage: dbf_convert_bench.sh [BIN_DIR] [WORK_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$here/build/bin}" && pwd)
work=${2:-$(mktemp -d /tmp/dbf_bench.XXXXXX)}
runs=${3:-5}
records=4320000
mkdir -p "$work"
cd "$work"

if [ ! -s 20240131.frq ] || [ "$(stat -c %s 20240131.frq)" -ne $((records * 6)) ]; then
  python3 - "$records" <<'PY'
import random, struct, sys
n = int(sys.argv[1])
random.seed(1)
rec = struct.Struct("<IH")
buf = bytearray(n * 6)
for i in range(n):
    ticks = i * 2 * 1193180 // (100 * 65536)          # 20 ms apart
    rec.pack_into(buf, 6 * i, ticks, 19900 + random.randrange(200))
open("20240131.frq", "wb").write(buf)
PY
fi
table_size=$((97 + 15 * records + 1))
head -c "$table_size" /dev/urandom > copy_source.bin

now() { date +%s%N; }
best_exp=0; best_cp=0
for ((i = 0; i < runs; i++)); do
  rm -f 20240131.DBF copy_target.bin
  t0=$(now); "$bin/TIRVAEXP" 20240131; t1=$(now)
  cp copy_source.bin copy_target.bin; t2=$(now)
  e=$((t1 - t0)); c=$((t2 - t1))
  [ "$best_exp" -eq 0 ] || [ "$e" -lt "$best_exp" ] && best_exp=$e
  [ "$best_cp" -eq 0 ] || [ "$c" -lt "$best_cp" ] && best_cp=$c
  awk -v i="$i" -v e="$e" -v c="$c" 'BEGIN { printf "run %d: TIRVAEXP %7.1f ms   cp %7.1f ms\n", i, e / 1e6, c / 1e6 }'
done
[ "$(stat -c %s 20240131.DBF)" -eq "$table_size" ] || { echo "table has the wrong size"; exit 1; }
printf 'records %d, table %d bytes\n' "$records" "$table_size"
awk -v e="$best_exp" -v c="$best_cp" \
  'BEGIN { printf "best: TIRVAEXP %.1f ms, cp %.1f ms, ratio %.2f (target <= 1.5)\n", e / 1e6, c / 1e6, e / c }'
rm -f 20240131.DBF copy_target.bin copy_source.bin
