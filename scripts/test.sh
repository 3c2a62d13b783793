#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest: first the
# tests of the real window beside two busy processes, so that a test that
# waits for a fixed time instead of for what a person sees shows, then the
# others (those labelled "browser", which read the line's dashboard in
# Chromium, among them).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
jobs=$(nproc)
# Line tables only (-g1): the sanitizers' reports still name file and line,
# and the tests compile in little more than half the time of full debug
# information.
# The benchmark program is no test: it is left out here (build it with
# --target zazovod-bench in a tree of its own, as the README says).
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZAZOVOD_SANITIZE=ON -DZAZOVOD_TESTS=ON \
    -DZAZOVOD_BENCH=OFF
cmake --build build-test -j "$jobs"
busy=()
stop_busy() { for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done; busy=(); }
trap stop_busy EXIT
for _ in 1 2; do
    (while :; do :; done) &
    busy+=($!)
done
echo "The window's tests, beside two busy processes:"
ctest --test-dir build-test --output-on-failure -j 2 -L window
stop_busy

echo "The other tests:"
ctest --test-dir build-test --output-on-failure -j "$jobs" -LE window
