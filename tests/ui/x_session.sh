# SPDX-License-Identifier: GPL-3.0-or-later
# What the tests that drive the real window under Xvfb with xdotool share:
# waiting for a condition, as a person watching the screen would.
#   within CMD...          CMD succeeds within twenty seconds
#   within_briefly CMD...  CMD succeeds within two seconds
#   not CMD...             CMD fails
#   managed                a window manager runs on the display
#   titled REGEX           a visible window's title matches
#   focused REGEX          the window with the keyboard has a matching title
#   enter_file_name TITLES PATH
#                          in the file dialog just opened: waits until it has
#                          the keyboard, types PATH and presses Enter until the
#                          dialog has closed
# Sourced by the test scripts in this folder.

wait_for() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
within() { wait_for 200 "$@"; }
within_briefly() { wait_for 20 "$@"; }
not() { ! "$@"; }
managed() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
titled() { xdotool search --onlyvisible --name "$1"; }
focused() { xdotool getwindowfocus getwindowname | grep -Eq "$1"; }

enter_file_name() {
    local titles=$1 path=$2
    within titled "$titles" || { echo "FAIL: no dialog titled $titles opened"; exit 1; }
    within focused "$titles" || { echo "FAIL: the dialog $titles did not get the keyboard"; exit 1; }
    xdotool type --delay 0 "$path"
    # A completion popup that opened while the name was typed takes the
    # first Enter, as it would from a person; the next one is the dialog's.
    xdotool key Return
    within_briefly not titled "$titles" || xdotool key Return
    within not titled "$titles" || { echo "FAIL: Enter did not close the dialog for $path"; exit 1; }
}
