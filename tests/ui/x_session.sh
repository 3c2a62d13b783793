# What the tests that drive the real window under Xvfb with xdotool share:
# waiting for a condition, as a person watching the screen would.
#   within CMD...          CMD succeeds within twenty seconds
#   within_briefly CMD...  CMD succeeds within two seconds
#   not CMD...             CMD fails
#   managed                a window manager runs on the display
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
