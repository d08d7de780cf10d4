#!/usr/bin/env bash
# The live page of tirvatsr --metrics in Debian's chromium, headless: the live number
# changes while the simulated mains is recorded, yesterday's chart shows the extremes of
# its day file, a drag zooms in and a double-click out, no console errors, no request
# beyond the recorder. The screenshot stays in the build folder (test-artefacts/).
# Usage: tsr_web_page.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
need node python3 iconv
chromium=$(command -v chromium || command -v chromium-browser || true)
[ -n "$chromium" ] || fail "chromium is not installed (scripts/install-deps.sh)"
modules=$(cd "$bin/../web/npm/node_modules" && pwd) || fail "no node_modules in the build folder"
artefacts=$bin/../test-artefacts
mkdir -p "$artefacts"
tsr=$bin/tirvatsr
e2e_begin tw
inst=$work/inst
mkdir -p "$inst"
at_exit '"$tsr" --stop --dir "$inst" >/dev/null 2>&1'
printf 'Подстанция "Тест"\r\n' | iconv -f utf-8 -t cp866 >"$inst/name.txt"
"$tsr" --dir "$inst" --make-history 1 >/dev/null 2>&1 || fail "history"
day=$(ls "$inst/D")
date=${day:0:4}-${day:4:2}-${day:6:2}
# The file's extremes, as the page shows them: the shortest and longest real period.
read -r fmax fmin < <(python3 - "$inst/D/$day" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
periods = [p for (_, p) in struct.iter_unpack("<IH", data[: len(data) // 6 * 6]) if p not in (0, 0xFFFF)]
print("%.4f %.4f" % (1e6 / min(periods), 1e6 / max(periods)))
PY
)
port=$(free_port)
"$tsr" --dir "$inst" --source sim --metrics "$port" --detach 2>"$work/start.err" || fail "start: $(cat "$work/start.err")"
node "$lib/web_page_browser.mjs" "$modules" "$chromium" "http://127.0.0.1:$port/" "$date" "$fmax" "$fmin" \
  "$artefacts/web_page.png" || fail "the page in the browser"
[ "$("$tsr" --call 00 --dir "$inst" | cut -c1-5)" = "AL=FF" ] || fail "the recorder stopped answering"
e2e_end "tsr_web_page: ok"
