#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program under a real X server and window manager (openbox), with the
# simulated box on COM1, driven by xdotool as a person uses the keyboard:
# - the main window is on screen before the port has settled;
# - an operation dialog has no minimise or maximise button and asks for no
#   close button, Enter on its
#   focused 退出 closes it, and it opens in the same place the second time;
# - a result box has no minimise button, and once Enter has dismissed it the
#   main window takes F8 again;
# - a file named on the command line is loaded: saving writes its bytes.
#   window_keyboard_and_frames.sh <zazovod> <zazovod-sim>
# Run it under with_x_session.sh (CTest does).
set -euo pipefail
program=$1
simulator=$2
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # They may still write their settings and memory files as they end.
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"

fail() { echo "FAIL: $*"; exit 1; }
named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
shown() { [ -n "$(named "$1")" ]; }
gone() { [ -z "$(named "$1")" ]; }
actions() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }
# No minimise and no maximise button: the window manager allows neither.
unminimisable() {
    local allowed
    allowed=$(actions "$1")
    [[ $allowed == *_NET_WM_ACTION_MOVE* ]] || return 1
    [[ $allowed != *MINIMIZE* && $allowed != *MAXIMIZE* ]]
}
place() { xdotool getwindowgeometry "$1" | grep -o 'Position: [0-9]*,[0-9]*'; }
# The Motif hints ask for no close function (bit 0x20) and not for all of
# them (bit 0x01): KWin and Mutter then draw no close button. Openbox draws
# one whatever the hints say.
asks_no_close() {
    local hints functions
    hints=$(xprop -id "$1" _MOTIF_WM_HINTS) || return 1
    functions=$(sed -n 's/.*= *[^,]*, *\([^,]*\),.*/\1/p' <<<"$hints")
    [ -n "$functions" ] && (( (functions & 0x21) == 0 ))
}

# with_x_session.sh runs the window manager.
managed || fail "no window manager runs"

mkdir -p "$work/config" "$work/files"
"$simulator" "$work/box" >/dev/null 2>&1 &
pids+=($!)
within test -e "$work/box" || fail "the simulated box did not start"

start() {
    HOME=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb "$program" --port "COM1=$work/box" "$@" \
        >"$work/log" 2>&1 &
    app=$!
    pids+=($app)
}
main_window() { xdotool search --onlyvisible --class zazovod 2>/dev/null | head -1; }

passed=0
start
begun=$(date +%s%N)
within main_window || fail "the main window did not show"
shown_after=$(( ($(date +%s%N) - begun) / 1000000 ))
# The port settles for 4 s; the window is there well before.
[ "$shown_after" -lt 3000 ] || fail "the main window showed only after ${shown_after} ms"
passed=$((passed + 1))
main=$(main_window)
xdotool windowactivate --sync "$main"

# F8 opens the Verify dialog once the port has settled.
verify_opens() { xdotool key F8; within shown "校　验"; }
for _ in $(seq 10); do verify_opens && break; done
dialog=$(named "校　验")
[ -n "$dialog" ] || fail "F8 opened no Verify dialog"
unminimisable "$dialog" || fail "the Verify dialog can be minimised or maximised: $(actions "$dialog")"
asks_no_close "$dialog" || fail "the Verify dialog asks for a close button: $(xprop -id "$dialog" _MOTIF_WM_HINTS)"
first=$(place "$dialog")
# 退出 has the focus first: Enter presses it.
xdotool key Return
within gone "校　验" || fail "Enter on the focused 退出 did not close the dialog"
passed=$((passed + 1))

xdotool key F8
within shown "校　验" || fail "F8 did not open the Verify dialog again"
second=$(place "$(named "校　验")")
[ "$first" = "$second" ] || fail "the dialog moved from $first to $second on its second showing"
xdotool key Escape
within gone "校　验" || fail "Escape did not close the idle dialog"
passed=$((passed + 1))

# Verify the blank chip against the blank image: Tab to 确定, Enter.
xdotool key F8
within shown "校　验" || fail "F8 did not open the Verify dialog"
xdotool key Tab Return
within shown "信　息" || fail "no result box after the Verify"
box=$(named "信　息")
unminimisable "$box" || fail "the result box can be minimised or maximised: $(actions "$box")"
xdotool key Return
within gone "信　息" || fail "Enter did not dismiss the result box"
within gone "校　验" || fail "the Verify dialog stayed open"
# The main window has the keyboard again.
xdotool key F8
within shown "校　验" || fail "F8 does nothing after the result box"
xdotool key Escape
within gone "校　验" || fail "Escape did not close the dialog"
passed=$((passed + 1))
kill "$app"
wait "$app" 2>/dev/null || true

# A file on the command line is loaded as 文件 → 打开 loads it: saving the
# image writes the file's bytes.
printf ':10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n' > "$work/files/image.hex"
start "$work/files/image.hex"
within main_window || fail "the main window did not show with a file"
# The start-up ends by giving the window its caption; the file loads then.
within titled "串行EEPROM编程器" || fail "the start-up did not finish"
xdotool windowactivate --sync "$(main_window)"
within focused "串行EEPROM编程器" || fail "the main window did not get the keyboard"
xdotool key ctrl+s
enter_file_name "^(另存为|Save As)$" "$work/files/saved.bin"
within test -s "$work/files/saved.bin" || fail "nothing was saved"
expected=$(printf '\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f' | od -An -tx1)
got=$(head -c 16 "$work/files/saved.bin" | od -An -tx1)
[ "$expected" = "$got" ] || fail "the file named on the command line was not loaded: saved $got"
passed=$((passed + 1))
echo "$passed passed, 0 failed"
