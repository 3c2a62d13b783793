#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The open and the save dialog under a real X server with a window manager,
# driven by xdotool as a person types: a path typed fast and Enter closes
# the dialog, and afterwards nothing of it stays on screen; its key opens the
# dialog again at once.
#   file_dialog_leaves_nothing.sh <zazovod executable>
# Run it under with_x_session.sh (CTest does).
set -euo pipefail
program=$1
# shellcheck source=window_without_box.sh
source "$(dirname "$0")/window_without_box.sh"

titles=
opened() { xdotool search --onlyvisible --name "$titles"; }
# The dialog has the keyboard: a person types into it once it is active,
# not as soon as it is drawn.
focused() { xdotool getwindowfocus getwindowname | grep -Eq "$titles"; }

head -c 128 /dev/zero | tr '\0' 'Z' > "$work/files/image.bin"
printf 'other' > "$work/files/image2.bin"

start_window
within shown 1 || { echo "FAIL: the main window did not show"; exit 1; }
# The window shows before its start-up has run.
within started_up || { echo "FAIL: the start-up did not finish"; exit 1; }
main=$(visible)
xdotool windowactivate --sync "$main"

# key, dialog titles, file name typed
scenarios=(
    "ctrl+o;^(打开|Open)$;image.bin"
    "ctrl+s;^(另存为|Save As)$;image3.bin"
)
passed=0
for scenario in "${scenarios[@]}"; do
    IFS=";" read -r key titles name <<<"$scenario"
    xdotool key "$key"
    within opened || { echo "FAIL: $key opened no dialog"; exit 1; }
    within focused || { echo "FAIL: the dialog of $key did not get the keyboard"; exit 1; }
    xdotool type --delay 0 "$work/files/$name"
    # A completion popup that opened while the name was typed takes the
    # first Enter, as it would from a person; the next one is the dialog's.
    xdotool key Return
    within_briefly not opened || xdotool key Return
    within not opened || { echo "FAIL: Enter did not close the dialog"; exit 1; }

    # Nothing of the closed dialog stays on screen, and the main window has the
    # keyboard: $key opens the dialog again.
    list() { for w in $(visible); do echo "  [$(xdotool getwindowname "$w")] $(xdotool getwindowgeometry "$w" | tr '\n' ' ')"; done; }
    if ! within shown 1; then
        echo "FAIL: something of the closed dialog stays on screen:"
        list
        exit 1
    fi
    xdotool key "$key"
    if ! within opened; then
        echo "FAIL: $key opens nothing after the dialog closed; windows shown:"
        list
        exit 1
    fi
    if ! shown 2; then
        echo "FAIL: more than the main window and the dialog are shown:"
        list
        exit 1
    fi
    if [ "$key" = ctrl+s ] && [ "$(stat -c %s "$work/files/$name")" != 128 ]; then
        echo "FAIL: the save wrote no 128-byte file"
        exit 1
    fi
    xdotool key Escape
    within not opened || { echo "FAIL: Escape did not close the dialog"; exit 1; }
    passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
