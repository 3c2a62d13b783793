#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source package and its binary packages (zazovod, the
# window; zazovod-cli, the command line and the simulated box; and their
# debug symbols) with dpkg-buildpackage from the files of this work tree:
#   scripts/package.sh [folder]      (default: build-package)
# The folder gets a fresh copy of the tree, the upstream tarball made from
# it, and what dpkg-buildpackage makes; the last line of the output is the
# path of the .changes file. Installs the Build-Depends first when they are
# missing. With ZAZOVOD_TARBALL_ONLY=1 it stops after the upstream tarball
# and prints its path instead.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(readlink -m "${1:-build-package}")

bash scripts/deps.sh dpkg-dev
upstream=$(dpkg-parsechangelog -S Version | sed 's/-[^-]*$//')
epoch=$(dpkg-parsechangelog -S Timestamp)
if ! dpkg-checkbuilddeps debian/control 2>/dev/null; then
    apt_get=(apt-get)
    [ "$(id -u)" -eq 0 ] || apt_get=(sudo apt-get)
    "${apt_get[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" build-dep -y -qq ./
fi

# The tracked files as they are in the work tree, and new ones not ignored.
source=$out/zazovod-$upstream
rm -rf "$out"
mkdir -p "$source"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
    [ -e "$file" ] && printf '%s\0' "$file"
done | tar --null -T - -cf - | tar -xf - -C "$source"

# The upstream tarball: everything but debian/, in name order, owned by
# 0:0, with the changelog's time on every file and without group and other
# write permission, so that the same commit gives the same tarball under
# any umask (the copy above and the checkout took their modes from it).
tar -C "$out" --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --mode=go-w \
    --exclude="zazovod-$upstream/debian" -cf - "zazovod-$upstream" | xz -6 -T1 >"$out/zazovod_$upstream.orig.tar.xz"
[ -z "${ZAZOVOD_TARBALL_ONLY:-}" ] || { echo "$out/zazovod_$upstream.orig.tar.xz"; exit 0; }

# On every core, unless DEB_BUILD_OPTIONS says otherwise (nocheck, also
# honoured, builds and runs no tests).
case " ${DEB_BUILD_OPTIONS:-} " in
    *" parallel="*) ;;
    *) DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)" ;;
esac
export DEB_BUILD_OPTIONS
(cd "$source" && dpkg-buildpackage -us -uc)
changes=("$out"/zazovod_*.changes)
[ -f "${changes[0]}" ] || { echo "dpkg-buildpackage made no .changes" >&2; exit 1; }
echo "${changes[0]}"
