#!/usr/bin/env bash
# Three simulated recorders of one grid publish into one collector through a real
# mosquitto into a real PostgreSQL, for a minute in which the broker is away for 20 s and
# the collector is killed and started again. Then: the rows of each site are the readings
# of its day file, each once; the placed trips reached the sites in the order of their
# delays, each within 20 ms of its delay; the page across sites shows every site in
# headless chromium.
# Usage: fleet_sites.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
e2e_begin fs
. "$lib/fleet.sh"
hub=""
sites=(near mid far)
delays=(0 150 400)
at_exit '[ -z "$hub" ] || kill "$hub" 2>/dev/null'
at_exit 'for s in "${sites[@]}"; do "$bin/tirvatsr" --stop --dir "$work/$s" >/dev/null 2>&1; done'

bport=$(free_port)
hport=$(free_port)
broker_start "$bport"
db_start "$(free_port)"
url=mqtt://127.0.0.1:$bport/grid
hub_start() {
  "$bin/tirvahub" --mqtt "$url" --db "$db" --http "127.0.0.1:$hport" --id fleet-hub >>"$work/hub.log" 2>&1 &
  hub=$!
}
hub_start
for i in 0 1 2; do
  s=${sites[$i]}
  mkdir -p "$work/$s"
  "$bin/tirvatsr" --dir "$work/$s" --source sim:11 --sim-delay "${delays[$i]}" --sim-trip-every 20 \
    --publish "$url" --site "$s" --station "Site $s" --detach >"$work/$s.log" 2>&1 || fail "start $s"
done

sleep 12
broker_stop
sleep 20
broker_start "$bport"
sleep 8
kill -KILL "$hub"
wait "$hub" 2>/dev/null || true
sleep 3
hub_start
sleep 17
for s in "${sites[@]}"; do "$bin/tirvatsr" --stop --dir "$work/$s" >>"$work/$s.log" 2>&1 || fail "stop $s"; done

# Everything spooled reaches the database once the sites have sent it again.
day_rows() { cat "$work/$1"/D/*.frq | wc -c | awk '{ print $1 / 6 }'; }
for _ in $(seq 120); do
  done=1
  for s in "${sites[@]}"; do
    [ "$(sql "SELECT count(*) FROM readings WHERE site = '$s'")" = "$(day_rows "$s")" ] || done=0
  done
  [ $done = 1 ] && break
  sleep 0.5
done

# Row for row: the day file's ticks and period against the stored moment and period.
for s in "${sites[@]}"; do
  sql "SELECT (extract(epoch FROM utc) * 1000000)::bigint, coalesce(period_us, 65535) FROM readings
       WHERE site = '$s' ORDER BY utc" >"$work/$s.rows"
  python3 - "$work/$s" "$work/$s.rows" <<'PY' || fail "site $s: rows differ from its day file"
import glob, struct, sys, time
recs = []
for f in sorted(glob.glob(sys.argv[1] + "/D/*.frq")):
    b = open(f, "rb").read()
    recs += [struct.unpack_from("<IH", b, i) for i in range(0, len(b) - len(b) % 6, 6)]
rows = [tuple(map(int, l.split("|"))) for l in open(sys.argv[2]) if l.strip()]
assert len(recs) == len(rows) > 2500, (len(recs), len(rows))
east = -time.timezone
for (ticks, period), (utc_us, p) in zip(recs, rows):
    ms_of_day = (utc_us // 1000 + east * 1000) % 86400000
    assert p == period, (p, period)
    assert abs((ms_of_day * 1193180) // 65536000 - ticks) <= 1, (utc_us, ticks)
PY
done
[ "$(sql "SELECT sum(n) FROM readings_1s")" = "$(sql "SELECT count(*) FROM readings")" ] || fail "1-s values count readings twice"
[ "$(sql "SELECT string_agg(site || ':' || online::text, ' ' ORDER BY site) FROM sites")" = "far:false mid:false near:false" ] ||
  fail "status after the stop: $(sql "SELECT site, online FROM sites")"

# The placed trips: seen first near, then mid, then far, each at its delay.
sql "SELECT event_no, site, arrival, round(extract(epoch FROM utc - event_utc) * 1000) FROM event_arrivals
     ORDER BY event_no, arrival" >"$work/events"
python3 - "$work/events" <<'PY' || fail "events: $(cat "$work/events")"
import collections, sys
ev = collections.defaultdict(list)
for l in open(sys.argv[1]):
    n, site, arrival, ms = l.strip().split("|")
    ev[n].append((site, float(ms)))
whole = [a for a in ev.values() if len(a) == 3]
assert len(whole) >= 2, ev
for a in whole:
    assert [s for s, _ in a] == ["near", "mid", "far"], a
    for (site, ms), want in zip(a, (0, 150, 400)):
        assert abs(ms - want) <= 20, (site, ms, want)
PY

# The page across sites, as a browser shows it.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
chromium --headless "${sandbox[@]}" --disable-gpu --user-data-dir="$work/chromium" --virtual-time-budget=10000 \
  --dump-dom "http://127.0.0.1:$hport/" >"$work/page.html" 2>"$work/chromium.log" || fail "chromium: $(tail -3 "$work/chromium.log")"
for s in "${sites[@]}"; do
  grep -q "data-site=\"$s\"" "$work/page.html" || fail "the page lacks site $s"
done
grep -q 'data-loaded="1"' "$work/page.html" || fail "the page did not load its data"
echo "fleet_sites: ok"
