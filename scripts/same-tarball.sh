#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the upstream tarball does not depend on the umask: clones
# the current commit twice, under umask 0022 and under umask 0002, makes
# the tarball of each clone with scripts/package.sh and compares the two
# byte for byte.
#   scripts/same-tarball.sh [folder]      (default: build-tarballs)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(readlink -m "${1:-build-tarballs}")
rm -rf "$out"
mkdir -p "$out"

tarballs=()
for mask in 0022 0002; do
    (
        umask "$mask"
        git clone --quiet --no-local --no-hardlinks . "$out/clone-$mask"
        ZAZOVOD_TARBALL_ONLY=1 bash "$out/clone-$mask/scripts/package.sh" "$out/tarball-$mask" >/dev/null
    )
    tarballs+=("$(echo "$out/tarball-$mask"/*.orig.tar.xz)")
done
if cmp "${tarballs[@]}"; then
    echo "same-tarball: $(basename "${tarballs[0]}") is the same under umask 0022 and 0002"
else
    echo "same-tarball: the tarballs differ:" >&2
    diff <(tar -tvJf "${tarballs[0]}") <(tar -tvJf "${tarballs[1]}") >&2 || true
    exit 1
fi
