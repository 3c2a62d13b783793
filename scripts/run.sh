#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the program and starts it.
#
# With no programmer box attached (no USB serial adapter, and no COM1 entry
# in the settings file), it also starts the simulated box on a
# pseudo-terminal, paced like the real line, and points COM1 at it for this
# run, so that reading, programming and verifying work at once. Its chip
# contents are kept between runs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZAZOVOD_TESTS=OFF
cmake --build build -j "$(nproc)" --target zazovod zazovod-sim

program=./build/src/app/zazovod
settings="${XDG_CONFIG_HOME:-$HOME/.config}/Rodozu读写器.ini"
if compgen -G '/dev/ttyUSB*' >/dev/null || compgen -G '/dev/ttyACM*' >/dev/null \
    || grep -qs '^COM1=' "$settings"; then
    exec "$program" "$@"
fi

echo "No programmer box found: starting the simulated box"
ZAZOVOD_PROGRAM="$program" ZAZOVOD_SIM=./build/src/sim/zazovod-sim \
    exec bash build/packaging/start-with-simulated-box "$@"
