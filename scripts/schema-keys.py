#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the closed lists of keys in the JSON output's schema from the one
# table the program keeps them in (src/cli/JsonKeys.inc):
#   python3 scripts/schema-keys.py [--check] [TABLE SCHEMA [README MANPAGE]]
# Each place of the table (Outcome, Refusal, Port, Warning, Note) fills the
# "enum" of its definition in the schema's $defs; nothing else of the
# schema is touched. With --check it changes nothing, says which lists
# differ and exits 1 when one does (the build's test runs it so); it also
# holds the README's and the man page's lists of a box's and of a refused
# run's reasons to the table, as those are written by hand.
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE = ROOT / "src/cli/JsonKeys.inc"
SCHEMA = ROOT / "docs/zazovod-cli.schema.json"

# The table's places and the schema definitions their keys fill.
DEFINITIONS = {
    "Outcome": "outcomeReason",
    "Refusal": "refusalReason",
    "Port": "portProblem",
    "Warning": "warningKey",
    "Note": "noteKey",
}
ENTRY = re.compile(r'^JSON_KEY\((\w+),\s*(\w+),\s*"([a-z0-9-]+)"\)\s*$')
INDENT = " " * 8
WIDTH = 112


def read_table(path):
    keys = {place: [] for place in DEFINITIONS}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.startswith("JSON_KEY("):
            continue
        match = ENTRY.match(line)
        if not match or match.group(1) not in keys:
            sys.exit(f"{path}:{number}: not an entry of a known place: {line}")
        place, _, key = match.groups()
        if key in keys[place]:
            sys.exit(f"{path}:{number}: {key} stands twice under {place}")
        keys[place].append(key)
    return keys


def enum_text(keys):
    """The list as the schema writes it: wrapped, one indent deeper."""
    lines, line = [], ""
    for key in keys:
        item = f'"{key}", '
        if line and len(INDENT) + len(line) + len(item) > WIDTH:
            lines.append(INDENT + line.rstrip())
            line = ""
        line += item
    lines.append(INDENT + line.rstrip().rstrip(","))
    return "[\n" + "\n".join(lines) + "\n      ]"


def rewrite(schema_text, keys):
    for place, definition in DEFINITIONS.items():
        pattern = re.compile(r'("' + definition + r'": \{\n(?:      "description": [^\n]*\n)?      "enum": )\[[^\]]*\]')
        schema_text, count = pattern.subn(lambda m: m.group(1) + enum_text(keys[place]), schema_text)
        if count != 1:
            sys.exit(f"the schema has no definition {definition} of the form this script writes")
    return schema_text


README = ROOT / "README.md"
MANPAGE = ROOT / "packaging/man/zazovod-cli.1"
# Words in those lists that are no reason: commands and results named beside one.
NOT_KEYS = {"null", "ok", "refused", "erase", "reg-read", "reg-write"}
KEY = re.compile(r"^[a-z0-9]+(-[a-z0-9]+)*$")


def readme_lists(text):
    """The keys of the README's rows of `error` and of a box's `reason`."""
    found = {}
    for line in text.splitlines():
        for place, start in (("Refusal", "| `error` |"), ("Outcome", "| `reason` |")):
            if line.startswith(start):
                words = re.findall(r"`([^`]+)`", line[len(start):])
                found[place] = [w for w in words if KEY.match(w) and w not in NOT_KEYS]
    return found


def man_lists(text):
    """The keys of the man page's lists of a refused run's and a box's reasons."""
    found = {}
    for place, start, end in (("Refusal", ".RB ( reason :\n", "the message is also one line"),
                              ("Outcome", ".B reason\n(a stable key:\n", ".B code\n")):
        at = text.find(start)
        if at < 0:
            continue
        block = text[at + len(start):text.find(end, at)]
        words = [line.split()[1].replace("\\-", "-") for line in block.splitlines()
                 if line.startswith((".B ", ".BR ")) and len(line.split()) > 1]
        found[place] = [w for w in words if KEY.match(w) and w not in NOT_KEYS]
    return found


def check_documents(keys, readme, manpage):
    """Names every list of the documents that is not the table's; true when all are."""
    same = True
    for name, lists in ((readme.name, readme_lists(readme.read_text(encoding="utf-8"))),
                        (manpage.name, man_lists(manpage.read_text(encoding="utf-8")))):
        for place in ("Refusal", "Outcome"):
            listed = lists.get(place)
            if listed is None:
                print(f"{name}: no list of the {place} keys found")
                same = False
                continue
            missing = [key for key in keys[place] if key not in listed]
            extra = [key for key in listed if key not in keys[place]]
            if missing or extra:
                print(f"{name}: its list of {place} keys lacks {', '.join(missing) or 'none'}"
                      f" and has {', '.join(extra) or 'none'} that the table has not")
                same = False
    return same


def main(arguments):
    check = "--check" in arguments
    paths = [pathlib.Path(argument) for argument in arguments if argument != "--check"]
    table, schema, readme, manpage = (paths + [TABLE, SCHEMA, README, MANPAGE][len(paths):])[:4]
    keys = read_table(table)
    old = schema.read_text(encoding="utf-8")
    new = rewrite(old, keys)
    if not check:
        if new != old:
            schema.write_text(new, encoding="utf-8")
        return 0
    documents_agree = check_documents(keys, readme, manpage)
    if new == old:
        print(f"{schema.name}: every list of keys is the table's")
        return 0 if documents_agree else 1
    for place, definition in DEFINITIONS.items():
        match = re.search(r'"' + definition + r'": \{\n(?:      "description": [^\n]*\n)?      "enum": (\[[^\]]*\])', old)
        listed = re.findall(r'"([a-z0-9-]+)"', match.group(1)) if match else []
        if listed != keys[place]:
            missing = [key for key in keys[place] if key not in listed]
            extra = [key for key in listed if key not in keys[place]]
            print(f"{schema.name}: {definition} differs from the table's {place} keys"
                  f" (missing: {', '.join(missing) or 'none'}; not in the table: {', '.join(extra) or 'none'};"
                  f" the order may differ too): run python3 scripts/schema-keys.py")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
