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
#        dev   upper   lower   out   in    cal   noise lines ask refr  spare: 7 0 2 12     max   min   lan poll
printf '\x04\0\x20\x4e\x65\x4f\x32\0\xfa\0\0\0\x02\0\x3c\0\0\0\x1e\0\x07\0\0\0\x02\0\x0c\0\x1e\x53\x20\x4e\0\0\0\0' \
  >"$dir/.TIRVA_.INI.new"
mv -f "$dir/.TIRVA_.INI.new" "$dir/TIRVA_.INI"

{
  cat <<CFG
# Platform settings of the demo installation: both printers write into files here.
prn = file:$dir/printer.txt
lpt1 = file:$dir/lpt1.prn

CFG
  cat "$here/data/tirva.cfg"
} >"$dir/.tirva.cfg.new"
mv -f "$dir/.tirva.cfg.new" "$dir/tirva.cfg"

"$dir/tirvatsr" --dir "$dir" --make-history 3
rm -f "$dir/TIRVA_.INI"
echo "make-demo: demo installation in $dir"
