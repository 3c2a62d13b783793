#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds a Release tree
# for the prefix /usr in build-package/ and lets CPack make the .deb from the
# install rules. The last line of the output is the path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps (dpkg-dev) and file find the libraries the programs link.
bash scripts/deps.sh dpkg-dev file
build=build-package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZAZOVOD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build" -j "$(nproc)" --target zazovod_package_contents

rm -rf "$build/packages"
cpack --config "$build/CPackConfig.cmake" -B "$build/packages"
debs=("$PWD/$build"/packages/zazovod_*.deb)
[ -f "${debs[0]}" ] || { echo "CPack made no .deb" >&2; exit 1; }
echo "${debs[0]}"
