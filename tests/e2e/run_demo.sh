#!/usr/bin/env bash
# scripts/run-demo.sh as a first-time user meets it: each step is named as it starts, and
# a compiler that fails shows its error and the step that failed, never a silent status.
# Usage: run_demo.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
e2e_begin rd
command -v ninja >/dev/null || { echo "run_demo: no ninja"; exit 77; }

# A C++ compiler that compiles what CMake tries out and fails on the first source of the
# tree, as a typo there would.
cat >"$work/c++" <<SH
#!/usr/bin/env bash
for a in "\$@"; do
  case \$a in "$src"/*.cpp) echo "\$a:1:1: error: expected declaration" >&2; exit 1 ;; esac
done
exec c++ "\$@"
SH
chmod +x "$work/c++"
set +e
CXX=$work/c++ TIRVA_BUILD=$work/build TIRVA_DEMO=$work/demo bash "$src/scripts/run-demo.sh" >"$work/out" 2>&1 </dev/null
rc=$?
set -e
[ $rc -ne 0 ] || fail "a failed build ended with status 0"
grep -q "^run-demo: checking the Debian packages" "$work/out" || fail "no first step: $(cat "$work/out")"
grep -q "^run-demo: building the programs" "$work/out" || fail "the build is not named: $(cat "$work/out")"
grep -q "error: expected declaration" "$work/out" || fail "the compiler's error is hidden: $(cat "$work/out")"
grep -q "^run-demo: failed ([0-9]*): building the programs" "$work/out" || fail "the failed step is not named: $(tail "$work/out")"
[ ! -e "$work/demo" ] || fail "a demo was set up without programs"
echo "run_demo: ok"
