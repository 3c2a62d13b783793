#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer target of the file loaders with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs it for a bounded
# time: scripts/fuzz.sh [seconds, default 60]. Exits non-zero on any finding;
# the input that broke it is left in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

bash scripts/deps.sh
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZAZOVOD_SANITIZE=ON -DZAZOVOD_FUZZ=ON -DZAZOVOD_TESTS=ON
cmake --build build-fuzz -j "$(nproc)" --target fuzz_loaders

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
ASAN_OPTIONS=detect_leaks=0 ./build-fuzz/fuzz/fuzz_loaders \
    -max_total_time="$seconds" -timeout=10 -dict=fuzz/hex.dict \
    -artifact_prefix=build-fuzz/ -print_final_stats=1 \
    "$corpus" fuzz/seeds
