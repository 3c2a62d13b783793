#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the simulated-box launcher twice at once as a normal user (nobody,
# when run as root) with a home and a runtime folder of its own, windows
# offscreen, and checks that:
# - each start has its own link, box, chip file and window, and the second
#   start leaves the first window on its box;
# - ending the first launcher (SIGTERM) ends its window and its box and
#   removes its link, its chip lock and the serial port's lock file, while
#   the second runs on;
# - closing the second window ends its launcher and box, and nothing is left
#   in the runtime folder or the system's lock folder.
# usage: launcher_twice.sh <launcher>   (ZAZOVOD_PROGRAM and ZAZOVOD_SIM,
# when set, name the programs the launcher starts)
set -euo pipefail
launcher=$(readlink -f "$1")

fail() { echo "launcher_twice: $*" >&2; exit 1; }

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
work=$(mktemp -d)
chmod 755 "$work"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$work/home" "$work/runtime"
run=$work/runtime/zazovod
state=$work/home/.local/state/zazovod

started_pids=()
cleanup() {
    local pid
    for pid in "${started_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 10 s for condition "$@" to hold.
eventually() {
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
gone() { ! kill -0 "$1" 2>/dev/null; }
# The one child of process $1 named $2.
child() { pgrep -P "$1" -x "$2"; }
holds_pty() { [ -e "$2" ] && ls -l "/proc/$1/fd" 2>/dev/null | grep -q -- "-> $(readlink -f "$2")\$"; }
# The serial lock file of a box's link: a device is locked under its own
# path, whatever link it is opened through (Qt names the lock after the
# path without its /dev/: LCK..pts_3).
lock_of() {
    local device
    device=$(readlink -f "$1")
    device=${device#/dev/}
    echo "/run/lock/LCK..${device//\//_}"
}

# Starts a launcher; sets started, window, sim and link.
start() {
    "${as_user[@]}" env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
        "$launcher" >"$work/launcher-$1.log" 2>&1 &
    started=$!
    started_pids+=("$started")
    link=$run/simulated-box-$started
    eventually child "$started" zazovod >/dev/null || fail "start $1 started no window: $(cat "$work/launcher-$1.log")"
    window=$(child "$started" zazovod)
    sim=$(child "$started" zazovod-sim) || fail "start $1 has no simulated box"
    started_pids+=("$window" "$sim")
    eventually holds_pty "$window" "$link" || fail "the window of start $1 did not open $link"
    lock=$(lock_of "$link")
}

start 1
first=$started first_window=$window first_sim=$sim first_link=$link first_lock=$lock
start 2
second=$started second_window=$window second_sim=$sim second_link=$link second_lock=$lock

tr '\0' ' ' <"/proc/$first_sim/cmdline" | grep -qF -- "--memory $state/simulated-chip.bin " \
    || fail "the first box does not keep its chip in simulated-chip.bin"
tr '\0' ' ' <"/proc/$second_sim/cmdline" | grep -qF -- "--memory $state/simulated-chip-2.bin " \
    || fail "the second box does not keep its chip in simulated-chip-2.bin"
holds_pty "$first_window" "$first_link" || fail "the second start took the first window's box away"
[ "$first_lock" != "$second_lock" ] && [ -e "$first_lock" ] && [ -e "$second_lock" ] \
    || fail "not one serial lock file for each window: $first_lock, $second_lock"

kill -TERM "$first"
for pid in "$first" "$first_window" "$first_sim"; do
    eventually gone "$pid" || fail "process $pid of the first start still runs after its launcher got SIGTERM"
done
wait "$first" 2>/dev/null || true
[ ! -e "$first_link" ] && [ ! -L "$first_link" ] || fail "the first start left its link $first_link"
[ ! -e "$run/chip-1.lock" ] || fail "the first start left its chip lock"
[ ! -e "$first_lock" ] && [ -e "$second_lock" ] || fail "serial lock files after the first start ended are not the second's alone"
holds_pty "$second_window" "$second_link" || fail "ending the first start took the second window's box away"

kill -TERM "$second_window"
for pid in "$second" "$second_sim"; do
    eventually gone "$pid" || fail "process $pid of the second start still runs after its window closed"
done
wait "$second" 2>/dev/null || true
[ ! -e "$run" ] || fail "left in the runtime folder: $(ls -A "$run")"
[ ! -e "$first_lock" ] && [ ! -e "$second_lock" ] || fail "serial lock files left: $first_lock $second_lock"
echo "launcher_twice: two starts ran side by side and left nothing behind"
