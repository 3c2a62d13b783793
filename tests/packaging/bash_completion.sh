#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# bash_completion.sh COMPLETION PROGRAM
#
# Loads the completion as bash-completion does (sourced by a fresh bash) and
# asks it what a user's Tab would offer after the words typed, against the
# program's own listings.
set -u
completion=$1
program=$2
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# What the completion offers after the words typed, one a line, sorted.
offered() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zazovod_cli
             printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$program" "$@" | sort
}

expect() { # expect WANTED WORDS...: the offers are exactly WANTED (lines)
    local wanted=$1
    shift
    local got
    got=$(offered "$@")
    [ "$got" = "$(printf '%s\n' "$wanted" | sed '/^$/d' | sort)" ] ||
        fail "after '$*' offered [$(echo $got)], wanted [$(echo $wanted)]"
}

registered=$(bash -c 'source "$1"; complete -p zazovod-cli' completion "$completion" 2>&1)
[[ $registered == *"-F _zazovod_cli zazovod-cli"* ]] || fail "complete -p zazovod-cli says: $registered"

# Chip names: those the program lists, after -c and --chip, in any letter case.
chips_24c=$("$program" chips | sed 's/ .*//' | grep '^24C')
[ -n "$chips_24c" ] || fail "the program lists no 24C chip"
expect "$chips_24c" -c 24C
expect "$chips_24c" --chip 24c
expect "$("$program" chips | sed 's/ .*//' | grep '^93C46')" -p COM1 -c 93C46
# chips PATTERN completes chip names too.
expect "$("$program" chips | sed 's/ .*//' | grep '^250')" chips 250

# Commands: every one of --help's Commands list, and the other names.
commands=$("$program" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p')
[ "$(echo "$commands" | wc -l)" -ge 10 ] || fail "--help lists too few commands: $commands"
expect "$commands"$'\ndump\nwrite\ncheck' -c 24C02 ""
# The value of an option is no command: after -p COM1 the command is still due.
expect "$(echo "$commands" | grep '^re')" -c 24C02 -p COM1 re

# Options: every long option of --help, by its prefix.
expect "--no-verify" --no-v
expect "$("$program" --help | grep -o -- '--serial[a-z-]*' | sort -u)" --serial
expect "$(printf 'COM%s\n' 1 2 3 4 5 6 7 8)" -c 24C02 -p COM
expect $'ihex\nintel' -f i

if ((failures)); then
    echo "$failures failed"
    exit 1
fi
echo "the completion offers the program's commands, options, chips and ports"
