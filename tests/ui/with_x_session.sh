#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on an X server of its own with a window manager, as a
# person's desktop has one:
#   with_x_session.sh COMMAND [ARGS...]
# Xvfb picks a free display itself (-displayfd), so that tests started at
# the same moment, here or in another checkout, never share one; openbox
# manages the windows. Both go away with the command, whose status is kept.
set -euo pipefail
fds=$(mktemp -d)
xvfb=
wm=
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    [ -n "$wm" ] && wait "$wm" 2>/dev/null || true
    [ -n "$xvfb" ] && wait "$xvfb" 2>/dev/null || true
    rm -rf "$fds"
}
trap cleanup EXIT

mkfifo "$fds/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fds/display" >/dev/null 2>&1 &
xvfb=$!
# The server writes its display number once it accepts clients; a busy
# machine only makes this wait longer.
read -r number <"$fds/display"
export DISPLAY=:$number

openbox >/dev/null 2>&1 &
wm=$!
# The window manager is there once it has named itself on the root window.
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$wm" 2>/dev/null || { echo "FAIL: the window manager did not start"; exit 1; }
    sleep 0.1
done

status=0
"$@" || status=$?
exit "$status"
