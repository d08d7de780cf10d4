#!/usr/bin/env bash
# A paste into tirvamgr in a real terminal (tmux): 30 characters pasted into the file
# picker's directory field all arrive, though the BIOS buffer holds 15 keys, and no
# bell rings for them. Usage: paste_tmux.sh BIN_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib/harness.sh"
. "$lib/tmux_screen.sh"
tmux_test_begin paste tirvamgr

cp "$bin/tirvamgr" "$work/"
mkdir -p "$work/D"
pane_shell "$work" || exit 1
mgr_start_alone || exit 1
T send-keys Left Enter  # "Выбор": the file picker
wait_for "Введите имя каталога" || exit 1
T send-keys End
sleep 0.2
T pipe-pane -o "cat > $work/after-paste.bytes"  # what the program writes from now on
pasted='\ABCDEFGHIJ\KLMNOPQRS\TUVWXYZ12'
T set-buffer -- "$pasted"
T paste-buffer
wait_for 'TUVWXYZ12' >/dev/null
sleep 0.3
field=$(row 12 | sed 's/^│ *│ //; s/ *│.*$//')
check "every pasted character in the field" "${field%%\\ABC*}$pasted" "$field"
T pipe-pane
check "no bell for a paste" "0" "$(tr -cd '\a' < "$work/after-paste.bytes" | wc -c)"

T send-keys Escape  # leave the picker, then the program
wait_for "F1 - Справка, Esc - Выход" || fail_later
mgr_quit || fail_later
e2e_end
