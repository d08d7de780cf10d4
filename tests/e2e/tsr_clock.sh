#!/usr/bin/env bash
# The end of summer time while the recorder writes: a time zone whose change falls a few
# seconds into the run. The readings must keep increasing moments in standard time (here
# UTC) instead of an hour of them on one tick.
# Usage: tsr_clock.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
tsr=$bin/tirvatsr
e2e_begin tirva-e2e-clock.
pid=
at_exit '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null'
# Deviation 0, rates 1 and 1, no noise cut: a reading every 20 ms.
"$tsr" --write-ini "$work/TIRVA_.INI" --param rateOutCycles=1 --param rateInCycles=1 || fail "settings file"

# Standard time UTC, summer time UTC+1 from New Year until the given moment.
zone_ending_at() {
  python3 - "$1" <<'PY'
import datetime, sys
end = datetime.datetime.fromtimestamp(float(sys.argv[1]) + 3600, datetime.timezone.utc)  # as summer time
print("XST0XDT-1,0/0,%d/%02d:%02d:%02d" % (end.timetuple().tm_yday - 1, end.hour, end.minute, end.second))
PY
}

lead=6  # seconds from the start to the change; a start slower than that is tried again
for attempt in 1 2 3 4 5; do
  rm -rf "$work/D"
  start=$(date +%s.%N)
  change=$(( ${start%.*} + lead ))
  zone=$(zone_ending_at "$change")
  TZ=$zone "$tsr" --dir "$work" --flush-ms 200 2>"$work/err" &
  pid=$!
  wait_until 30 "$tsr" --call 00 --dir "$work" >/dev/null 2>&1 || true
  if [ "$(date +%s)" -lt $((change - 1)) ]; then break; fi
  kill -KILL "$pid"; wait "$pid" 2>/dev/null || true; pid=
  echo "attempt $attempt: the recorder answered only after the change; again with a later one"
  lead=$((lead * 2))
done
[ -n "$pid" ] || fail "the recorder never answered before the change"
while [ "$(date +%s)" -lt $((change + 3)) ]; do sleep 0.2; done
kill -TERM "$pid"
wait "$pid" || fail "exit status after SIGTERM: $(cat "$work/err")"
pid=
stop=$(date +%s.%N)

python3 - "$work/D" "$start" "$stop" <<'PY' || fail "day files"
import datetime, glob, os, struct, sys
ddir, start, stop = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
TICKS_PER_S = 1193180 / 65536
moments, problems = [], []
for path in sorted(glob.glob(os.path.join(ddir, "*.frq"))):
    day = datetime.datetime.strptime(os.path.basename(path)[:8], "%Y%m%d").replace(tzinfo=datetime.timezone.utc)
    data = open(path, "rb").read()
    ticks = [struct.unpack_from("<I", data, i)[0] for i in range(0, len(data) - 5, 6)]
    if any(b < a for a, b in zip(ticks, ticks[1:])):
        problems.append(path + ": ticks decrease")
    run = longest = 1
    for a, b in zip(ticks, ticks[1:]):
        run = run + 1 if a == b else 1
        longest = max(longest, run)
    # A tick lasts 55 ms: two or three cycles, up to 50 more when a loaded machine makes
    # the recorder catch up; an hour's readings on one tick are thousands.
    if longest > 100:
        problems.append("%s: %d readings on one tick" % (path, longest))
    moments += [day.timestamp() + t / TICKS_PER_S for t in ticks]
if len(moments) < 100:
    problems.append("only %d readings" % len(moments))
elif min(moments) < start - 2 or max(moments) > stop + 2:
    problems.append("readings from %.1f to %.1f s, the run from %.1f to %.1f s (UTC)" % (
        min(moments) % 86400, max(moments) % 86400, start % 86400, stop % 86400))
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
echo "tsr_clock: ok"
