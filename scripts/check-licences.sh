#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every file names its licence: each source, script and build
# file in a licence line of its own (scripts/spdx-headers.py --check), the
# rest in .reuse/dep5, and that `reuse lint` (Debian's reuse) finds the
# project compliant, every licence used having its text in LICENSES/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh reuse python3
python3 scripts/spdx-headers.py --check
reuse lint
