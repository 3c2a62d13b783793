# SPDX-License-Identifier: GPL-3.0-or-later
# What the tests that run the real window without a box share, besides
# x_session.sh: a work folder for the window's home, removed at the end with
# the window stopped, and settings that name a port that does not exist
# (COM9), so that the window starts without a box to talk to and without a
# message about it. Sourced after `program` is set:
#   $work, $files, $settings  the work folder, its folder of files, the settings
#   start_window              starts $program at home in $work; $app is its pid
#   started_up                the window's caption says its start-up has run:
#                             keys sent earlier would race it
#   visible                   the program's visible windows
#   shown N                   N of them are visible
#   fail TEXT                 says FAIL: TEXT and ends the test
#   ffs N                     N bytes 0xFF
# It fails the test at once when no window manager runs.
work=$(mktemp -d)
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    # The program may still write its settings as it ends.
    [ -n "$app" ] && wait "$app" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

visible() { xdotool search --onlyvisible --class zazovod 2>/dev/null; }
shown() { [ "$(visible | wc -l)" -eq "$1" ]; }
fail() { echo "FAIL: $*"; exit 1; }
ffs() { head -c "$1" /dev/zero | tr '\0' '\377'; }

# with_x_session.sh runs the window manager.
managed || fail "no window manager runs"
files=$work/files
settings=$work/config/Rodozu读写器.ini
mkdir -p "$work/config" "$files"
printf '[General]\nCOMPort=COM9\n' > "$settings"

start_window() {
    HOME=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb "$program" >>"$work/log" 2>&1 &
    app=$!
}
started_up() { xdotool search --onlyvisible --name "串行EEPROM编程器"; }
