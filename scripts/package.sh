#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds a Release tree
# for the prefix /usr in build-package/ with Debian's hardening flags and
# lets CPack make the .deb from the install rules. The last line of the
# output is the path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps (dpkg-dev) and file find the libraries the programs link.
bash scripts/deps.sh dpkg-dev file
build=build-package

# The compiler and linker flags Debian builds its packages with, every
# hardening feature on (stack protector, fortified functions, format checks,
# position-independent programs, read-only relocations bound at start). The
# preprocessor's flags (_FORTIFY_SOURCE) go with the compiler's, since CMake
# has no variable of its own for them. Given on every configure, so that a
# build tree made before still gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZAZOVOD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
cmake --build "$build" -j "$(nproc)" --target zazovod_package_contents

rm -rf "$build/packages"
cpack --config "$build/CPackConfig.cmake" -B "$build/packages"
debs=("$PWD/$build"/packages/zazovod_*.deb)
[ -f "${debs[0]}" ] || { echo "CPack made no .deb" >&2; exit 1; }
echo "${debs[0]}"
