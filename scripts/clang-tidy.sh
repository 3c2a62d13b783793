#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# clang-tidy as the file-by-file build runs it (CMAKE_CXX_CLANG_TIDY in the
# "tidy" preset): the program's own sources under src/ with the checks of
# .clang-tidy; the files moc generates in the build folder are not looked at.
# CMake calls it as: clang-tidy OPTIONS... SOURCE -- COMPILER ARGUMENTS...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source=
previous=
for argument in "$@"; do
    if [[ $argument == -- ]]; then
        source=$previous
        break
    fi
    previous=$argument
done

case $source in
"$root"/src/*) ;;
*) exit 0 ;;
esac
exec "${CLANG_TIDY:-clang-tidy}" "$@"
