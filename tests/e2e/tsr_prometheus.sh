#!/usr/bin/env bash
# A real Prometheus server on loopback scrapes tirvatsr --metrics, and the reading comes
# back through Prometheus's HTTP API. The test starts (and ends) the server itself.
# Usage: tsr_prometheus.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
. "$lib/prometheus.sh"
need prometheus
tsr=$bin/tirvatsr
e2e_begin tp
inst=$work/inst
mkdir -p "$inst"
at_exit '"$tsr" --stop --dir "$inst" >/dev/null 2>&1'

# 49.975 Hz: 20010 us, held by a one-reading day file.
printf '\0\0\0\0\x2a\x4e' >"$work/const.frq"
port=$(free_port)
"$tsr" --dir "$inst" --source "replay:$work/const.frq" --metrics "$port" --detach 2>/dev/null || fail "recorder start"

api=$(free_port)
prometheus_start "$port" "$api"

# Asks until the scraped value is there; the deadline only guards against a hang.
python3 - "$api" <<'PY' || fail "no scraped value through the API"
import json, sys, time, urllib.parse, urllib.request
api = sys.argv[1]
deadline = time.monotonic() + 120
query = urllib.parse.urlencode({"query": 'tirva_frequency_hertz{job="tirva"}'})
while time.monotonic() < deadline:
    try:
        with urllib.request.urlopen("http://127.0.0.1:%s/api/v1/query?%s" % (api, query), timeout=10) as r:
            result = json.load(r)["data"]["result"]
        if result:
            value = float(result[0]["value"][1])
            if abs(value - 1e6 / 20010) > 1e-6:
                sys.exit("Prometheus holds %r" % value)
            sys.exit(0)
    except OSError:
        pass  # not listening yet
    time.sleep(0.5)
sys.exit("nothing scraped")
PY
echo "tsr_prometheus: ok"
