#!/usr/bin/env bash
# tirvahub against a real mosquitto and a real PostgreSQL, fed by simulated sites that
# speak the recorders' messages: every reading stored once although the collector is
# killed, a second collector shares the load, and the broker and then PostgreSQL are
# away for a while; a resent batch changes nothing; messages that are no batch are
# refused and the collector goes on; the API answers from the database.
# Usage: hub_collect.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
e2e_begin hc
. "$lib/fleet.sh"
hub=""
other=""
at_exit '[ -z "$other" ] || kill "$other" 2>/dev/null'
at_exit '[ -z "$hub" ] || kill "$hub" 2>/dev/null'

bport=$(free_port)
dport=$(free_port)
broker_start "$bport"
db_start "$dport"
url=mqtt://127.0.0.1:$bport/fleet/test
hport=$(free_port)
hub_start() {  # log name
  "$bin/tirvahub" --mqtt "$url" --db "$db" --http "127.0.0.1:$hport" --id hub-test >"$work/$1.log" 2>&1 &
  hub=$!
}

# A password on the command line is refused before anything starts.
set +e
"$bin/tirvahub" --mqtt "$url" --db "$db password=secret" 2>"$work/pw.err"
rc=$?
set -e
[ $rc -eq 2 ] && grep -q pgpass "$work/pw.err" || fail "password on the command line: $rc $(cat "$work/pw.err")"

hub_start hub1
sites=3 rate=50 seconds=30
"$bin/tirvahub-load" --mqtt "$url" --sites $sites --rate $rate --seconds $seconds --name load --drain 90 \
  >"$work/load.out" 2>&1 &
load=$!
sleep 5
kill -KILL "$hub"
wait "$hub" 2>/dev/null || true
sleep 2
hub_start hub2
"$bin/tirvahub" --mqtt "$url" --db "$db" --id hub-other >"$work/other.log" 2>&1 &
other=$!
sleep 4
broker_stop
sleep 8
broker_start "$bport"
sleep 3
db_stop
sleep 5
db_restart "$dport"
wait "$load" || fail "not every reading was acknowledged: $(cat "$work/load.out")"

want=$((rate * seconds))
got=$(sql "SELECT string_agg(site || ':' || n || ':' || d, ' ' ORDER BY site) FROM
  (SELECT site, count(*) n, count(DISTINCT utc) d FROM readings GROUP BY site) x")
[ "$got" = "load-1:$want:$want load-2:$want:$want load-3:$want:$want" ] || fail "rows per site: $got"
# The 1-s values count each reading once, resent or not.
[ "$(sql "SELECT sum(n) FROM readings_1s")" = $((want * sites)) ] || fail "1-s values: $(sql "SELECT sum(n) FROM readings_1s")"

# A batch sent again, even with other values, leaves the stored ones as they are.
first=$(sql "SELECT (extract(epoch FROM utc) * 1000000)::bigint || ' ' || period_us FROM readings WHERE site = 'load-1' ORDER BY utc LIMIT 1")
t=${first% *}
before=$(sql "SELECT count(*) || ' ' || sum(period_us) FROM readings")
printf 'tirva 1 readings load-1 1 1\n%s 30000\n' "$t" | mosquitto_pub -p "$bport" -q 1 -t fleet/test/load-1/readings -s
# Garbage on the topics is refused; the collector keeps on.
printf 'tirva 1 readings load-2 1 2\n1 2\n' | mosquitto_pub -p "$bport" -q 1 -t fleet/test/load-2/readings -s
printf 'tirva 1 readings load-9 1 0\n' | mosquitto_pub -p "$bport" -q 1 -t fleet/test/load-2/readings -s
# A site whose clock is years ahead makes no partition for its days.
printf 'tirva 1 readings load-2 99 1\n4102444800000000 20000\n' | mosquitto_pub -p "$bport" -q 1 -t fleet/test/load-2/readings -s
printf 'tirva 1 status load-3\nstate online\nstation Third site\nclock synced\nclock_error_us 2500\n' |
  mosquitto_pub -p "$bport" -q 1 -r -t fleet/test/load-3/status -s
for _ in $(seq 50); do
  [ "$(sql "SELECT station FROM sites WHERE site = 'load-3'")" = "Third site" ] && break
  sleep 0.2
done
[ "$(sql "SELECT station FROM sites WHERE site = 'load-3'")" = "Third site" ] || fail "status not stored"
[ "$(sql "SELECT count(*) || ' ' || sum(period_us) FROM readings")" = "$before" ] || fail "a resent batch changed rows"
kill -0 "$hub" || fail "the collector died on garbage"
[ "$(sql "SELECT count(*) FROM pg_class WHERE relname = 'readings_p21000101'")" = 0 ] || fail "a partition for 2100"
grep -q "refused a batch" "$work/hub2.log" || fail "garbage not reported"

api=$(curl -sf "http://127.0.0.1:$hport/api/sites") || fail "no /api/sites"
python3 - "$api" <<'PY' || fail "api sites: $api"
import json, sys
s = {x["site"]: x for x in json.loads(sys.argv[1])}
assert sorted(s) == ["load-1", "load-2", "load-3"], s
assert s["load-3"]["online"] is True and s["load-3"]["clock_error_us"] == 2500
assert all(x["last_mhz"] is not None for x in s.values())
PY
code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$hport/api/seconds?from=not-a-time")
[ "$code" = 400 ] || fail "a bad time answered $code"
code=$(curl -s -o /dev/null -w '%{http_code}' -X POST "http://127.0.0.1:$hport/api/sites")
[ "$code" = 405 ] || fail "POST answered $code"

# A clean stop on SIGTERM.
kill -TERM "$hub" "$other"
wait "$hub" || fail "the collector's stop: $?"
wait "$other" || fail "the second collector's stop: $?"
hub="" other=""
echo "hub_collect: ok"
