#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real window ended by a signal, as a logout or a launcher ends it, under
# a real X server with a window manager, typed into by xdotool: a byte typed
# into the grid, then SIGTERM (SIGINT, SIGHUP). The window closes as a close
# does: the settings file gets what a close writes, and no question holds it
# up. The changed byte is kept beside the settings, and the next start offers
# it; Enter takes it back into the buffer, as a save of the image shows.
#   signal_keeps_changes.sh <zazovod executable> <signal> [asking]
# With "asking" the signal comes while the window's question about the
# changed byte is open.
# Run it under with_x_session.sh (CTest does).
set -euo pipefail
program=$1
signal=$2
asking=${3:-}
# shellcheck source=window_without_box.sh
source "$(dirname "$0")/window_without_box.sh"

kept=$work/config/Rodozu读写器.unsaved.bin
gone() { ! kill -0 "$app" 2>/dev/null; }

start_window
within started_up || fail "the start-up did not finish"
xdotool windowactivate --sync "$(started_up | head -1)"
# The grid has the keyboard and its first cell: two digits change byte 0.
xdotool type --delay 0 "A5"
# Once the byte is changed, 清空缓冲区 (F11) asks first; Escape goes back,
# the change kept.
xdotool key F11
within titled '^确认$' || fail "F11 after a typed byte asked nothing"
if [ -z "$asking" ]; then
    xdotool key Escape
    within not titled '^确认$' || fail "Escape did not close the question"
fi

kill "-$signal" "$app"
within gone || fail "SIG$signal did not end the window (a question may hold it up)"
wait "$app" 2>/dev/null || true
app=
grep -q '^COMPort=COM9' "$settings" || fail "the settings lost the port: $(cat "$settings")"
grep -q '^Chip=A24C01' "$settings" || fail "the close did not store the chip: $(cat "$settings")"
grep -q 'Ver 1.0' "$settings" || fail "the close did not store its informational values: $(cat "$settings")"
[ -s "$kept" ] || fail "the changed byte was not kept beside the settings"
[ "$(head -c 1 "$kept" | od -An -tx1 | tr -d ' ')" = a5 ] || fail "the kept bytes begin with $(od -An -tx1 "$kept" | head -c 40)"

start_window
within titled '^确认$' || fail "the next start did not offer the kept changes"
xdotool key Return
within not titled '^确认$' || fail "Enter did not close the offer"
within started_up || fail "the start-up did not finish"
[ ! -e "$kept" ] || fail "the kept changes were offered but not taken away"
xdotool windowactivate --sync "$(started_up | head -1)"
xdotool key ctrl+s
enter_file_name '^(另存为|Save As)$' "$files/back.bin"
within test -s "$files/back.bin" || fail "the save wrote nothing"
{ printf '\245'; ffs 127; } > "$work/expected"
cmp -s "$files/back.bin" "$work/expected" || fail "the buffer after the offer is $(od -An -tx1 "$files/back.bin" | head -c 80)"
echo "SIG$signal: the settings written, the changed byte kept and put back"
