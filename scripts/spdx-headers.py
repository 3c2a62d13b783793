#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence line (SPDX-License-Identifier) at the top of each tracked
# source, script and build file that has none, in the comment syntax of its
# type, after a shebang line or an XML declaration where there is one:
#   python3 scripts/spdx-headers.py [--check]
# Safe to run again: a file that names its licence in its first lines is
# left as it is. With --check it changes nothing and lists the files that
# lack the line (the exit status is then 1). Files that cannot carry a line
# (pictures, JSON, data read as it is) are listed in .reuse/dep5 instead.
import pathlib
import subprocess
import sys

PROGRAM = "GPL-3.0-or-later"
# Files whose licence is another than the program's.
OTHER_LICENCE = {"packaging/zazovod.metainfo.xml.in": "CC0-1.0"}

# Comment syntax by how a name ends, then by the whole name.
LINE = {
    (".cpp", ".h", ".inc"): "// {}",
    (".sh", ".py", ".cmake", ".txt", ".dict", ".clang-format", ".clang-tidy",
     ".gitignore", ".desktop.in", "start-with-simulated-box.in", ".install"): "# {}",
    (".xml", ".xml.in", ".md", ".html"): "<!-- {} -->",
    (".1",): '.\\" {}',
}
# Files without a telling ending, by path.
BY_PATH = {
    ".ci/run": "# {}",
    "debian/rules": "# {}",
    "debian/tests/command-line": "# {}",
    "debian/tests/window": "# {}",
    "debian/tests/control": "# {}",
    "debian/control": "# {}",
    "debian/watch": "# {}",
}
# The licence texts themselves.
UNTOUCHED = ("COPYING", "LICENSES/")
# The tag of the line (written in two parts, so that this file does not
# itself seem to name a licence with it).
TAG = "SPDX-" + "License-Identifier:"
# Licence lines are looked for in this many first lines.
LOOK = 5


def comment_form(path):
    if path in BY_PATH:
        return BY_PATH[path]
    for endings, form in LINE.items():
        if any(path.endswith(ending) for ending in endings):
            return form
    return None


def with_licence(path, text, form):
    lines = text.splitlines(keepends=True)
    if any(TAG in line for line in lines[:LOOK]):
        return None
    licence = OTHER_LICENCE.get(path, PROGRAM)
    line = form.format(TAG + " " + licence) + "\n"
    at = 1 if lines and (lines[0].startswith("#!") or lines[0].startswith(("<?xml", "<!DOCTYPE", "<!doctype"))) else 0
    return "".join(lines[:at] + [line] + lines[at:])


def main():
    check = "--check" in sys.argv[1:]
    root = pathlib.Path(__file__).resolve().parent.parent
    files = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=root, check=True,
                           capture_output=True).stdout.decode().split("\0")
    missing = []
    for path in filter(None, files):
        form = comment_form(path)
        file = root / path
        if form is None or path.startswith(UNTOUCHED) or not file.is_file():
            continue
        changed = with_licence(path, file.read_text(encoding="utf-8"), form)
        if changed is None:
            continue
        missing.append(path)
        if not check:
            file.write_text(changed, encoding="utf-8")
    for path in missing:
        print(("lacks a licence line: " if check else "licence line added: ") + path)
    return 1 if check and missing else 0


if __name__ == "__main__":
    sys.exit(main())
