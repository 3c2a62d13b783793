#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that two builds of the same tree made the same Debian packages:
#   scripts/same-packages.sh FOLDER-A FOLDER-B
# Every .deb of the first folder must be in the second, byte for byte. For
# a package that differs, the files inside it that differ are named.
set -euo pipefail
first=$1
second=$2

# The files a package holds, each with its digest, and its control files.
contents() {
    local unpacked
    unpacked=$(mktemp -d)
    dpkg-deb -R "$1" "$unpacked"
    (cd "$unpacked" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
    rm -rf "$unpacked"
}

debs=("$first"/*.deb)
[ -f "${debs[0]}" ] || { echo "same-packages: no .deb in $first" >&2; exit 1; }
differ=0
for deb in "${debs[@]}"; do
    name=$(basename "$deb")
    other=$second/$name
    if [ ! -f "$other" ]; then
        echo "same-packages: $name was not built in $second" >&2
        differ=1
    elif ! cmp -s "$deb" "$other"; then
        echo "same-packages: $name differs between $first and $second:" >&2
        diff <(contents "$deb") <(contents "$other") >&2 || true
        differ=1
    else
        echo "same-packages: $name is the same"
    fi
done
exit "$differ"
