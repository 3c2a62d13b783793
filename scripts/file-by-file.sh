#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds every target, the tests and the benchmark included, one source file
# per run of the compiler (-DCMAKE_UNITY_BUILD=OFF), with every warning an
# error: a header that uses what it does not include fails here, while the
# unity build, where the files of a library share one run, hides it. Each
# source of src/ also goes through clang-tidy with the checks of .clang-tidy
# (scripts/clang-tidy.sh), whose warnings are errors too.
# Usage: scripts/file-by-file.sh [BUILD_DIR] (default build-files); JOBS=N
# compiles N files at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh clang-tidy
dir=${1:-build-files}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 -DCMAKE_UNITY_BUILD=OFF \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_CXX_CLANG_TIDY="$PWD/scripts/clang-tidy.sh" \
    -DZAZOVOD_TESTS=ON -DZAZOVOD_BENCH=ON
cmake --build "$dir" -j "${JOBS:-$(nproc)}"
