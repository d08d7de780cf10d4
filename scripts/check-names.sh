#!/usr/bin/env bash
# Fails when a name in the tree breaks the naming rule (.clang-tidy), listing each once.
# Reads every source the build compiles, several at a time, from the build's compile
# database. Usage: scripts/check-names.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
[ -f "$build/compile_commands.json" ] || { echo "check-names: no $build/compile_commands.json; configure first" >&2; exit 2; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT

# clang 14 refuses some consteval code that gcc builds: its errors are not this check's
# business, and without an error limit it still reads each file to the end.
python3 - "$build/compile_commands.json" "$here" "$build" <<'PY' |
import json, os, sys
db, here, build = sys.argv[1:4]
for e in json.load(open(db)):
    f = os.path.join(e["directory"], e["file"])
    if f.startswith(here + "/") and not f.startswith(build + "/"):
        sys.stdout.write(f + "\0")
PY
  xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build" --quiet --extra-arg=-ferror-limit=0 >"$out" 2>/dev/null || true

# A header's names are seen once per file that includes it, through the include roots.
findings=$(grep -F '[readability-identifier-naming' "$out" |
  sed -e "s#^$build/include/[^/]*/##" -e "s#^$here/##" | sort -u) || true
if [ -n "$findings" ]; then
  echo "$findings"
  echo "check-names: $(echo "$findings" | wc -l) name(s) against the rule in .clang-tidy" >&2
  exit 1
fi
echo "check-names: every name follows the rule"
