#!/usr/bin/env bash
# TIRVAEXP '*' over folders of many day files, side by side in one run with `cp` of files
# of the sizes of the tables it writes (the tables themselves, copied to another folder).
# Before each timed run its input files are read once, so both sides read from the page
# cache and write to the disk.
#  - cost per file: 100, 1 000 and 4 000 day files of a few readings each, so the time per
#    file shows what each file costs beyond its bytes; it must not grow with the count;
#  - peak memory (maximum resident size) at each count;
#  - ten years: 3 650 day files of one hour of readings each (one every 20 ms cycle), at
#    most 1.5 x cp; and for comparison the same at one reading a second, where what each
#    file costs beyond its bytes weighs more. This writes about 24 GB in WORK_DIR; FULL=0
#    leaves it out.
# Usage: dbf_many_files_bench.sh [BIN_DIR] [WORK_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$here/build/bin}" && pwd)
work=${2:-$(mktemp -d /tmp/dbf_many.XXXXXX)}
runs=${3:-3}
mkdir -p "$work"
exec python3 - "$bin/TIRVAEXP" "$work" "$runs" "${FULL:-1}" <<'PY'
import datetime, os, random, shutil, struct, subprocess, sys, time

exe, work, runs, full = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] != "0"
TICKS_PER_CYCLE = 1193180 / 65536 / 50  # one 20 ms mains cycle

def day_file_bytes(records, hour=12):
    rnd = random.Random(hour)
    rec = struct.Struct("<IH")
    buf = bytearray(6 * records)
    start = int(hour * 3600 * 1193180 / 65536)
    for i in range(records):
        rec.pack_into(buf, 6 * i, start + int(i * TICKS_PER_CYCLE), 19900 + rnd.randrange(200))
    return bytes(buf)

def make_folder(path, files, records):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    body = day_file_bytes(records)
    first = datetime.date(2015, 1, 1)
    for i in range(files):
        with open(os.path.join(path, (first + datetime.timedelta(i)).strftime("%Y%m%d") + ".frq"), "wb") as f:
            f.write(body)

def timed(argv, cwd):
    """Wall time in seconds and peak resident size in kB of one run. The size comes from
    GNU time: a child of this Python process would count Python's own pages."""
    peak_file = os.path.join(work, "peak")
    os.sync()  # each run starts without the last one's writes still going to the disk
    t0 = time.perf_counter()
    status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", peak_file, *argv], cwd=cwd)
    wall = time.perf_counter() - t0
    if status != 0:
        sys.exit(f"{argv[0]} failed with status {status}")
    with open(peak_file) as f:
        return wall, int(f.read().split()[-1])

def warm(folder, names):
    """Reads the files into the page cache, so that neither side reads from the disk."""
    subprocess.run(["cat", *names], cwd=folder, stdout=subprocess.DEVNULL, check=True)

def clear_tables(folder):
    for n in os.listdir(folder):
        if n.endswith(".DBF"):
            os.unlink(os.path.join(folder, n))

def compare(files, records):
    """Best of `runs` for TIRVAEXP '*' and for cp of its tables, alternating."""
    src = os.path.join(work, f"days{files}x{records}")
    dst = os.path.join(work, "copy")
    make_folder(src, files, records)
    best_exp = best_cp = float("inf")
    peak = 0
    for _ in range(runs):
        clear_tables(src)
        warm(src, [n for n in os.listdir(src) if n.endswith(".frq")])
        wall, rss = timed([exe, "*"], src)
        best_exp, peak = min(best_exp, wall), max(peak, rss)
        tables = sorted(n for n in os.listdir(src) if n.endswith(".DBF"))
        if len(tables) != files or any(os.path.getsize(os.path.join(src, t)) != 97 + 15 * records + 1 for t in tables):
            sys.exit("the tables are not what the day files make")
        shutil.rmtree(dst, ignore_errors=True)
        os.makedirs(dst)
        warm(src, tables)
        wall, _ = timed(["cp", *tables, dst], src)
        best_cp = min(best_cp, wall)
    shutil.rmtree(dst, ignore_errors=True)
    shutil.rmtree(src, ignore_errors=True)
    return best_exp, best_cp, peak

print(f"{'files':>6} {'readings':>9} {'TIRVAEXP':>10} {'per file':>10} {'cp':>10} {'ratio':>6} {'peak RSS':>9}")
def row(files, records):
    e, c, peak = compare(files, records)
    print(f"{files:6d} {records:9d} {e:9.3f}s {e / files * 1e6:8.1f}us {c:9.3f}s {e / c:6.2f} {peak:7d}kB", flush=True)
    return e, c, peak

per_file = [row(n, 10) for n in (100, 1000, 4000)]
growth = (per_file[2][0] / 4000) / (per_file[0][0] / 100)
print(f"cost per file, 4 000 against 100 files: {growth:.2f} x")
print(f"peak memory, 4 000 against 100 files: +{per_file[2][2] - per_file[0][2]} kB")
ok = growth < 2
if full:
    e, c, _ = row(3650, 180000)
    print(f"ten years of one-hour day files: {e / c:.2f} x cp (target <= 1.5)")
    ok = ok and e / c <= 1.5
    e, c, _ = row(3650, 3600)
    print(f"the same at one reading a second: {e / c:.2f} x cp")
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
