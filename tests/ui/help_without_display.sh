#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# zazovod --help and --version as typed on a console without a display, in
# a Chinese locale: each answers, ends with status 0 and prints English only.
# usage: help_without_display.sh <zazovod> <version>
set -euo pipefail
program=$1
version=$2
fail() { echo "FAIL: $*"; exit 1; }

# No display of any kind, as on a console or over ssh.
asked() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANG=zh_CN.UTF-8 LC_ALL= "$program" "$@" 2>&1; }

for asking in --help -h --help-all --version; do
    status=0
    said=$(asked "$asking") || status=$?
    [ "$status" -eq 0 ] || fail "$asking ended with status $status: $said"
    ! LC_ALL=C grep -q '[^ -~]' <<<"$said" || fail "$asking printed other than English: $said"
done
grep -q -- '--port <COMn=device>' <<<"$(asked --help)" || fail "--help does not describe --port: $(asked --help)"
expected=$(printf 'zazovod %s\nLicense GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>' "$version")
[ "$(asked --version)" = "$expected" ] || fail "--version says: $(asked --version)"
echo "help and version without a display: passed"
