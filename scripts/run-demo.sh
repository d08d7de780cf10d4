#!/usr/bin/env bash
# Builds the programs, sets up a demo installation with a few days of simulated
# history, starts the recorder on it and runs the service program there.
# Ending the service program stops the recorder: no process is left behind.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TIRVA_BUILD:-$here/build}
demo=${TIRVA_DEMO:-$here/demo}

bash "$here/scripts/install-deps.sh" >/dev/null
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target programs >/dev/null

bash "$here/scripts/make-demo.sh" "$demo" "$build"

stop_recorder() { "$demo/tirvatsr" --dir "$demo" --stop --pidfile "$demo/tirvatsr.pid" >/dev/null 2>&1 || true; }
stop_recorder  # one left from an earlier run that was killed
"$demo/tirvatsr" --dir "$demo" --source sim --detach --pidfile "$demo/tirvatsr.pid"
trap stop_recorder EXIT

cd "$demo"
"$demo/tirvamgr"
