#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A damaged Intel HEX file opened in the real window under a real X server
# with a window manager, driven by xdotool as a person types: the question
# whether to open it as binary comes up; No, and Enter by habit, leave the
# image as it was, Yes takes the file's bytes; a sound HEX file loads without a question. The
# image is seen through the save command, which writes it byte for byte.
#   damaged_hex_asks.sh <zazovod executable>
# Run it under with_x_session.sh (CTest does).
set -euo pipefail
program=$1
# shellcheck source=window_without_box.sh
source "$(dirname "$0")/window_without_box.sh"

# The chip chosen at start-up holds 128 bytes.
head -c 128 /dev/zero | tr '\0' 'Z' > "$files/before.bin"
# The record :0300300002337A1E with one address digit lost, in a CR LF file:
# it used to load 02 33 7A at address 0.
printf ':030000002337A1E\r\n:00000001FF\r\n' > "$files/damaged.hex"
printf ':0300300002337A1E\r\n:00000001FF\r\n' > "$files/sound.hex"
{ cat "$files/damaged.hex"; ffs $((128 - $(stat -c %s "$files/damaged.hex"))); } > "$work/damaged-as-bin"
{ ffs 48; printf '\002\063\172'; ffs 77; } > "$work/sound-image"

start_window
within shown 1 || fail "the main window did not show"
# The window shows before its start-up has run.
within started_up || fail "the start-up did not finish"
xdotool windowactivate --sync "$(visible)"

# Runs a file dialog by its key and types a name into it.
through_dialog() {
    local key=$1 titles=$2 name=$3
    xdotool key "$key"
    enter_file_name "$titles" "$files/$name"
}
open_file() { through_dialog ctrl+o '^(打开|Open)$' "$1"; }
# Saves the image and compares it with an expected file.
image_is() {
    local name=$1 expected=$2 what=$3
    through_dialog ctrl+s '^(另存为|Save As)$' "$name"
    within test -s "$files/$name" || fail "the save wrote no $name"
    cmp -s "$files/$name" "$expected" || fail "$what: the image is $(od -An -tx1 "$files/$name" | head -c 120)"
}
answer() {
    local key=$1
    within titled '^确认$' || fail "opening damaged.hex brought no question"
    xdotool key "$key"
    within not titled '^确认$' || fail "$key did not close the question"
}

passed=0
open_file before.bin
image_is saved1.bin "$files/before.bin" "the binary file before"

open_file damaged.hex
answer alt+n
image_is saved2.bin "$files/before.bin" "No to the question of a damaged HEX file"
passed=$((passed + 1))

# Enter by habit answers No: the text of a damaged file is not taken as bytes.
open_file damaged.hex
answer Return
image_is saved3.bin "$files/before.bin" "Enter on the question of a damaged HEX file"
passed=$((passed + 1))

open_file damaged.hex
answer alt+y
image_is saved5.bin "$work/damaged-as-bin" "Yes to the question of a damaged HEX file"
passed=$((passed + 1))

# A question here would keep the save dialog from opening.
open_file sound.hex
image_is saved4.bin "$work/sound-image" "a sound HEX file"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
