#!/usr/bin/env bash
# tirva.cfg as an operator writes it: keys in any case, a '#' inside a folder name, a
# misspelt key. The programs use what is usable and name the rest once on stderr, with
# file and line, before tirvamgr takes the screen. Usage: platform_config.sh BIN_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
. "$lib/tmux_screen.sh"
tmux_test_begin cfg TIRVAEXP tirvamgr

cp "$bin/TIRVAEXP" "$bin/tirvamgr" "$work/"
mkdir -p "$work/hash#dir/D" "$work/Out"
python3 -c "import struct,sys; sys.stdout.buffer.write(b''.join(struct.pack('<IH', 100 * t, 20000) for t in range(5)))" \
  > "$work/hash#dir/D/20240105.frq"
cat > "$work/tirva.cfg" <<CFG
# drives of this installation
Drive.E = $work/hash#dir   # the recorder's folder
DRIVE.o = $work/Out
prnt = file:$work/table.prn
VIDEO = Mono
CFG
problem="$work/tirva.cfg:4: unknown key \"prnt\", ignored"

# The converter reads the day file below the folder with '#' and writes to O:.
err=$(cd "$work" && ./TIRVAEXP 'E:\D\2024*' O: 2>&1 >/dev/null); rc=$?
check "converter exit status" "0" "$rc"
check "table written through drives with keys in any case" "173" "$(stat -c %s "$work/Out/20240105.DBF" 2>/dev/null)"
check "misspelt key named once with file and line" "$problem" "$err"

# The service program names it on the terminal before its screen, so it is still there after.
pane_shell "$work" || exit 1
mgr_start_alone || exit 1
check "the message is not on the program's screen" "0" "$(screen | grep -c 'unknown key')"
mgr_quit || exit 1
check "message on the terminal before the program's screen, once" "$problem|EXIT=0" \
  "$(screen | grep -v '^\$ *$' | grep -v '^$' | sed "s|^\$ ||" | tr '\n' '|' | sed 's/|$//')"
# What stands under the file's name must not stall a program's start or fill its memory:
# a FIFO, /dev/zero. A byte-order mark keeps the first setting; a drive without its folder
# is named.
mkdir "$work/odd"
cp "$bin/TIRVAEXP" "$work/odd/"
mkfifo "$work/odd/tirva.cfg"
err=$(cd "$work/odd" && timeout 10 ./TIRVAEXP 'E:\D\2024*' 2>&1 >/dev/null); rc=$?
check "a FIFO as tirva.cfg: named, not waited for" "$work/odd/tirva.cfg: not a regular file, not read|0" "$err|$rc"
rm "$work/odd/tirva.cfg" && ln -s /dev/zero "$work/odd/tirva.cfg"
err=$(cd "$work/odd" && timeout 10 ./TIRVAEXP 'E:\D\2024*' 2>&1 >/dev/null); rc=$?
check "/dev/zero as tirva.cfg: named, not read" "$work/odd/tirva.cfg: not a regular file, not read|0" "$err|$rc"
rm "$work/odd/tirva.cfg"
printf '\xef\xbb\xbfdrive.E = %s\ndrive.F = %s/none\n' "$work/hash#dir" "$work" > "$work/odd/tirva.cfg"
err=$(cd "$work/odd" && ./TIRVAEXP 'E:\D\2024*' 2>&1 >/dev/null); rc=$?
check "a byte-order mark keeps the first setting; a missing folder is named" \
  "drive.F = $work/none: no such folder, the drive holds nothing|0" "$err|$rc"
check "the table of the drive after the mark" "173" "$(stat -c %s "$work/hash#dir/D/20240105.DBF" 2>/dev/null)"
e2e_end
