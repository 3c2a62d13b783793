#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZAZOVOD_TESTS=OFF
cmake --build build -j "$(nproc)"
exec ./build/src/app/zazovod "$@"
