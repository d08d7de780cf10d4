#!/usr/bin/env bash
# Sets up a demo installation in DIR: the programs and their text files from the bin
# folder, three days of simulated history ending yesterday in DIR/D, no TIRVA_.INI (the
# programs start from their defaults), and platform settings that send both printers to
# files in DIR. Running it again gives the same installation; a folder that holds
# something else than a demo installation is left alone.
# Usage: scripts/make-demo.sh DIR [BIN_DIR]      (BIN_DIR defaults to build/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 DIR [BIN_DIR]" >&2
  exit 2
fi
dir=$1
bin=${2:-$here/build/bin}
marker=.tirva-demo

if [ ! -x "$bin/tirvatsr" ]; then
  echo "make-demo: no tirvatsr in $bin; build the programs first" >&2
  exit 1
fi
if [ -d "$dir" ] && [ ! -e "$dir/$marker" ] && [ -n "$(ls -A "$dir")" ]; then
  echo "make-demo: $dir is not empty and not a demo installation; nothing done" >&2
  exit 1
fi
mkdir -p "$dir/D"
dir=$(cd "$dir" && pwd)
touch "$dir/$marker"

# Copied beside each other as on the recorder PC; replaced by rename, so a program that
# is running from the demo goes on undisturbed.
for f in tirvamgr tirvaplt TIRVAEXP tirvatsr instreg.txt HELP.TXT name.txt; do
  if [ -e "$bin/$f" ]; then
    cp -p "$bin/$f" "$dir/.$f.new"
    mv -f "$dir/.$f.new" "$dir/$f"
  else
    case $f in *.txt | *.TXT) ;; *) echo "make-demo: $f is not built, left out" >&2 ;; esac
  fi
done

rm -f "$dir/TIRVA_.INI"

cat > "$dir/.tirva.cfg.new" <<CFG
# Platform settings of the demo installation: both printers write into files here.
prn = file:$dir/printer.txt
lpt1 = file:$dir/lpt1.prn
CFG
mv -f "$dir/.tirva.cfg.new" "$dir/tirva.cfg"

"$dir/tirvatsr" --dir "$dir" --make-history 3
echo "make-demo: demo installation in $dir"
