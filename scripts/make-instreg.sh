#!/usr/bin/env bash
# Builds data/instreg.txt (code page 866, CR LF, lines of at most 78 characters) from
# its UTF-8 master data/instreg.md.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
src=$here/data/instreg.md
out=$here/data/instreg.txt
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
iconv -f UTF-8 -t CP866 "$src" > "$tmp"
# One byte per character now: the instructions window shows 78 of them.
long=$(LC_ALL=C awk 'length($0) > 78 { print "instreg.md:" NR ": " length($0) " characters" }' "$tmp")
if [ -n "$long" ]; then echo "$long" >&2; exit 1; fi
LC_ALL=C sed 's/$/\r/' "$tmp" > "$out.new"
size=$(stat -c %s "$out.new")
if [ "$size" -ge 65535 ]; then rm -f "$out.new"; echo "instreg.txt: $size bytes, the window reads at most 65534" >&2; exit 1; fi
mv "$out.new" "$out"
