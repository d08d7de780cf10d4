#!/usr/bin/env bash
# Sets up a demo installation in DIR with the build's install rules (cmake --install),
# three days of simulated history ending yesterday in DIR/D (recorded with moderate
# parameters), no TIRVA_.INI (the programs start from their defaults), and platform
# settings that send both printers to files in DIR. Running it again gives the same
# installation; a folder that holds something else than a demo installation is left alone.
# Usage: scripts/make-demo.sh DIR [BUILD_DIR]    (BUILD_DIR defaults to build; its bin
#        folder is taken as the build folder too)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 DIR [BUILD_DIR]" >&2
  exit 2
fi
dir=$1
build=${2:-$here/build}
if [ ! -f "$build/CMakeCache.txt" ] && [ -f "$build/../CMakeCache.txt" ]; then build=$build/..; fi
marker=.tirva-demo

if [ ! -f "$build/CMakeCache.txt" ] || [ ! -x "$build/bin/tirvatsr" ]; then
  echo "make-demo: no built programs in $build; build them first (cmake --build $build --target programs)" >&2
  exit 1
fi
if [ -d "$dir" ] && [ ! -e "$dir/$marker" ] && [ -n "$(ls -A "$dir")" ]; then
  echo "make-demo: $dir is not empty and not a demo installation; nothing done" >&2
  exit 1
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
touch "$dir/$marker"
cmake --install "$build" --prefix "$dir" >/dev/null

# The defaults record every 20 ms cycle; the history is recorded as a station would keep
# it: a reading a second outside 49.200..50.000 Hz and every five seconds inside, on a
# change of about 0.01 Hz, with 2 us of noise cut. The file goes again afterwards.
"$dir/tirvatsr" --write-ini "$dir/TIRVA_.INI" --param deviationUs=4 --param rateOutCycles=50 \
  --param rateInCycles=250 --param noiseCutUs=2

{
  cat <<CFG
# Platform settings of the demo installation: both printers write into files here.
prn = file:$dir/printer.txt
lpt1 = file:$dir/lpt1.prn

CFG
  cat "$here/data/tirva.cfg"
} >"$dir/.tirva.cfg.new"
mv -f "$dir/.tirva.cfg.new" "$dir/tirva.cfg"

# The demo's own simulated days, so they are replaced.
"$dir/tirvatsr" --dir "$dir" --make-history 3 --replace
rm -f "$dir/TIRVA_.INI"
echo "make-demo: demo installation in $dir"
