#!/usr/bin/env bash
# Checks the Debian package as a user would meet it, then removes it again:
# scripts/check-package.sh path/to/zazovod_*.deb (as root, or with sudo).
#
# - installs it with apt-get, which pulls in what it depends on;
# - validates the desktop entry and the AppStream metadata, and checks the
#   icons, the man pages and that the package depends on the package of
#   every library the programs link;
# - starts the installed simulated box and checks that the installed
#   programs reach it: the command-line program reads a chip from it (when
#   it is installed); the desktop entry's command and its simulated-box
#   action start the window (offscreen) and open the box's pseudo-terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(readlink -f "$1")
app_id=example.zazovod.Zazovod

bash scripts/deps.sh desktop-file-utils appstream
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get install -y -qq "$deb"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
    "${sudo[@]}" apt-get purge -y -qq zazovod >/dev/null
}
trap cleanup EXIT

fail() { echo "check-package: $*" >&2; exit 1; }
step() { echo "check-package: $*"; }

# Waits up to 10 s for process $1 to hold the pseudo-terminal behind link $2.
holds_pty() {
    for _ in $(seq 100); do
        if [ -e "$2" ] && ls -l "/proc/$1/fd" 2>/dev/null | grep -q -- "-> $(readlink -f "$2")\$"; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits up to 5 s for the simulated box's link $1.
wait_for_link() {
    for _ in $(seq 50); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    fail "the simulated box made no link at $1"
}

step "validating the desktop entry and the metadata"
desktop=/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 32 64 128; do
    [ -f "/usr/share/icons/hicolor/${size}x$size/apps/$icon.png" ] || fail "no ${size}px icon $icon"
done

mapfile -t programs < <(dpkg -L zazovod | grep '^/usr/bin/')
[ "${#programs[@]}" -ge 2 ] || fail "too few programs installed: ${programs[*]}"
depends=$(dpkg-query -W -f='${Depends}' zazovod)
depended=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')
for program in "${programs[@]}"; do
    name=$(basename "$program")
    step "checking $name"
    gzip -t "/usr/share/man/man1/$name.1.gz" || fail "no man page for $name"
    ! ldd "$program" | grep -q 'not found' || fail "$name misses a library"
    for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        # The package of the library the loader found, by its library folder
        # (the path itself may differ from dpkg's by the merged /usr).
        path=$(ldd "$program" | awk -v name="$library" '$1 == name { print $3 }')
        owner=$(dpkg -S "*/$(basename "$(dirname "$path")")/$library" | head -n1 | cut -d: -f1)
        grep -qxF "$owner" <<<"$depended" || fail "$name links $library of $owner, not in Depends: $depends"
    done
done

step "starting the installed simulated box"
head -c 65536 /dev/urandom >"$work/chip.bin"
cp "$work/chip.bin" "$work/chip-before.bin"
zazovod-sim --memory "$work/chip.bin" "$work/box" >/dev/null &
pids+=($!)
wait_for_link "$work/box"

if command -v zazovod-cli >/dev/null; then
    step "reading a 24C02 from the simulated box with zazovod-cli"
    zazovod-cli --port "$work/box" --chip 24C02 read "$work/read.bin"
    cmp -n 256 "$work/read.bin" "$work/chip-before.bin" || fail "zazovod-cli read other bytes than the box holds"
    [ "$(stat -c %s "$work/read.bin")" -eq 256 ] || fail "zazovod-cli read $(stat -c %s "$work/read.bin") bytes, not 256"
fi

# The window runs offscreen with a home of its own, whose settings point
# COM1 at the simulated box.
export HOME=$work/home QT_QPA_PLATFORM=offscreen
unset XDG_CONFIG_HOME XDG_STATE_HOME
mkdir -p "$HOME/.config"
printf '[Ports]\nCOM1=%s\n' "$work/box" >"$HOME/.config/Rodozu读写器.ini"

step "starting the desktop entry's command"
command=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$desktop")
$command &
window=$!
pids+=("$window")
holds_pty "$window" "$work/box" || fail "\"$command\" did not open the simulated box"
kill "$window"

step "starting the desktop entry's simulated-box action"
action=$(sed -n '/^\[Desktop Action /,/^\[/s/^Exec=//p' "$desktop")
$action &
launcher=$!
pids+=("$launcher")
link=$HOME/.local/state/zazovod/simulated-box
wait_for_link "$link"
window=
for _ in $(seq 50); do
    window=$(pgrep -P "$launcher" -x zazovod) && break
    sleep 0.1
done
[ -n "$window" ] || fail "\"$action\" started no window"
holds_pty "$window" "$link" || fail "the window of \"$action\" did not open its simulated box"
kill "$window"
wait "$launcher" || true
[ ! -e "$link" ] || fail "\"$action\" left its simulated box running"

step "all checks passed; removing the package"
