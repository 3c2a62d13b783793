#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian packages as a user would meet them, then removes them
# again: scripts/check-package.sh path/to/zazovod_*.changes (as root, or
# with sudo).
#
# - runs lintian on the source and binary packages (pedantic, with info
#   and experimental tags), which must find no error, no warning and no
#   info tag;
# - installs zazovod-cli alone and checks that it brought no desktop
#   library, then zazovod, with apt-get, which pulls in what they depend on;
# - validates the desktop entry and the AppStream metadata, checks that the
#   desktop opens Intel HEX files with the window and not every other file,
#   and checks the icons, the man pages, the hardening of the programs and
#   that each package depends on the package of every library its programs
#   link;
# - starts the window under a virtual X server and checks that its window
#   class is the desktop entry's StartupWMClass;
# - starts the installed simulated box and checks that the installed
#   programs reach it: the command-line program reads a chip from it (when
#   it is installed); the desktop entry's command starts the window
#   (offscreen) and opens the box's pseudo-terminal;
# - starts the desktop entry's simulated-box action twice at once as a
#   normal user and ends it (tests/packaging/launcher_twice.sh);
# - runs the packages' own tests (debian/tests) with autopkgtest on this
#   machine.
set -euo pipefail
cd "$(dirname "$0")/.."
changes=$(readlink -f "$1")
folder=$(dirname "$changes")
deb_of() { local debs=("$folder/$1"_*.deb); [ -f "${debs[0]}" ] && echo "${debs[0]}"; }
app_id=example.zazovod.Zazovod

# hardening-check comes with devscripts, gio with libglib2.0-bin.
bash scripts/deps.sh desktop-file-utils appstream lintian devscripts libglib2.0-bin autopkgtest

fail() { echo "check-package: $*" >&2; exit 1; }
step() { echo "check-package: $*"; }

# Errors, warnings and info tags fail (an override no longer needed is an
# info tag too); the tags the package keeps, each with its reason, are in
# the packages' lintian overrides (debian/*.lintian-overrides) and are shown
# too, as are the pedantic and experimental tags.
step "lintian --pedantic -I -E"
lintian_tags=$(lintian --pedantic -I -E --show-overrides "$changes" 2>&1 | grep -v '^running with root privileges')
[ -z "$lintian_tags" ] || echo "$lintian_tags"
! grep -q '^[EWI]:' <<<"$lintian_tags" || fail "lintian found errors, warnings or info tags"

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
cli_deb=$(deb_of zazovod-cli) || fail "no zazovod-cli package beside $changes"
window_deb=$(deb_of zazovod) || fail "no zazovod package beside $changes"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
    "${sudo[@]}" apt-get purge -y -qq zazovod zazovod-cli >/dev/null
}
trap cleanup EXIT

# A production PC without a desktop: everything zazovod-cli needs, however
# indirectly, holds no library of Qt's GUI, of X or of OpenGL.
step "installing zazovod-cli alone"
"${sudo[@]}" apt-get install -y -qq "$cli_deb"
desktop_libraries=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances zazovod-cli | grep -v '^ ' \
    | grep -E '^(libqt6(gui|widgets|opengl)|qt6-qpa-plugins|libx11|libxcb|libgl1|libegl|fonts-)' || true)
[ -z "$desktop_libraries" ] || fail "zazovod-cli pulls in desktop libraries: $(echo $desktop_libraries)"

step "installing zazovod"
"${sudo[@]}" apt-get install -y -qq "$window_deb"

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
for size in 16 32 48 64 128 256; do
    [ "$(file -b "/usr/share/icons/hicolor/${size}x$size/apps/$icon.png" | cut -d, -f1-2)" = "PNG image data, $size x $size" ] \
        || fail "no ${size}px icon $icon"
done
grep -q '<svg' "/usr/share/icons/hicolor/scalable/apps/$icon.svg" || fail "no scalable icon $icon"

# The desktop's opener of each type, as a file manager asks for it.
step "checking which files the desktop opens with the window"
# (Read whole before grep looks at them: grep -q stopping early would end
# gio with SIGPIPE, which pipefail takes for a failure.)
handlers() { HOME=$work/mime-home gio mime "$1" 2>&1; }
ihex=$(handlers text/x-ihex)
grep -qF "$app_id.desktop" <<<"$ihex" || fail "Intel HEX files do not open with the window: $ihex"
unidentified=$(handlers application/octet-stream)
! grep -qF "$app_id.desktop" <<<"$unidentified" || fail "every unidentified file opens with the window: $unidentified"

mapfile -t programs < <(dpkg -L zazovod zazovod-cli | grep '^/usr/bin/')
unfortified=()
[ "${#programs[@]}" -eq 4 ] || fail "not the four programs installed: ${programs[*]}"
for program in "${programs[@]}"; do
    name=$(basename "$program")
    package=$(dpkg -S "$program" | cut -d: -f1)
    depends=$(dpkg-query -W -f='${Depends}' "$package")
    depended=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')
    step "checking $name"
    gzip -t "/usr/share/man/man1/$name.1.gz" || fail "no man page for $name"
    # PIE, stack protector, read-only relocations bound at start: each must
    # be there. Fortified functions are counted below over all programs: a
    # program whose copies all have sizes unknown when compiled has none to
    # fortify. Control-flow protection is not among this release's flags.
    hardening-check --nofortify --nocfprotection "$program" || fail "$name is not hardened"
    ! hardening-check --quiet "$program" | grep -q 'Fortify Source functions: no' || unfortified+=("$name")
    ! readelf -S -W "$program" | grep -qE ' \.(comment|note) ' || fail "$name keeps a .comment or .note section"
    ! ldd "$program" | grep -q 'not found' || fail "$name misses a library"
    for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        # The package of the library the loader found, by its library folder
        # (the path itself may differ from dpkg's by the merged /usr).
        path=$(ldd "$program" | awk -v name="$library" '$1 == name { print $3 }')
        owner=$(dpkg -S "*/$(basename "$(dirname "$path")")/$library" | head -n1 | cut -d: -f1)
        grep -qxF "$owner" <<<"$depended" || fail "$name links $library of $owner, not in $package's Depends: $depends"
    done
done

[ "${#unfortified[@]}" -lt "${#programs[@]}" ] || fail "no program has fortified functions: built without _FORTIFY_SOURCE?"

step "checking the window's class against the desktop entry's StartupWMClass"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"
HOME=$work/x-home timeout 30 xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    zazovod 2>/dev/null & window=$!
    found=$(xdotool search --sync --class "^${1//./\\.}\$" | head -n 1)
    kill "$window"
    [ -n "$found" ]' - "$wm_class" || fail "no window of class $wm_class"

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
# A launcher drops the field codes (%F: the files opened with it) when no
# file is given.
without_field_codes() { sed 's/ %[fFuUdDnNickvm]//g'; }
command=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$desktop" | without_field_codes)
$command &
window=$!
pids+=("$window")
holds_pty "$window" "$work/box" || fail "\"$command\" did not open the simulated box"
kill "$window"

step "starting the desktop entry's simulated-box action twice as a normal user"
action=$(sed -n '/^\[Desktop Action /,/^\[/s/^Exec=//p' "$desktop" | without_field_codes)
bash tests/packaging/launcher_twice.sh "$action"

# The packages' own tests, on this machine with the built packages.
step "autopkgtest"
autopkgtest "$changes" -- null || fail "the packages' own tests failed"

step "all checks passed; removing the package"
