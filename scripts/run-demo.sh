#!/usr/bin/env bash
# Builds the programs, sets up a demo installation with a few days of simulated
# history, starts the recorder on it and runs the service program there.
# Ending the service program stops the recorder: no process is left behind.
# Each step says what it does; a step that fails shows its errors and names itself.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TIRVA_BUILD:-$here/build}
demo=${TIRVA_DEMO:-$here/demo}

step=""
say() { echo "run-demo: $*"; }
begin() {
  step=$1
  say "$step"
}
trap 'rc=$?; [ $rc -eq 0 ] || say "failed ($rc): $step" >&2' EXIT

begin "checking the Debian packages"
bash "$here/scripts/install-deps.sh"
begin "configuring the build in $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
begin "building the programs (the first time takes a few minutes)"
cmake --build "$build" -j"$(nproc)" --target programs

begin "setting up the demo installation in $demo"
bash "$here/scripts/make-demo.sh" "$demo" "$build"

stop_recorder() { "$demo/tirvatsr" --dir "$demo" --stop --pidfile "$demo/tirvatsr.pid" >/dev/null 2>&1 || true; }
stop_recorder  # one left from an earlier run that was killed
begin "starting the recorder (simulated mains)"
"$demo/tirvatsr" --dir "$demo" --source sim --detach --pidfile "$demo/tirvatsr.pid"
trap 'rc=$?; stop_recorder; [ $rc -eq 0 ] || say "failed ($rc): $step" >&2' EXIT

begin "running tirvamgr (Esc, then Enter on the exit prompt, ends it)"
cd "$demo"
"$demo/tirvamgr"
step="stopping the recorder"
