# SPDX-License-Identifier: GPL-3.0-or-later
"""Validates every JSON output the command-line tests kept against the
schema zazovod-cli ships.

    validate_json_outputs.py SCHEMA FOLDER

Each FOLDER/NAME.json is one output, FOLDER/NAME.args the command line that
printed it. Fails when an output is no JSON, does not match the schema, or
when the folder holds no output at all (the suite kept nothing: the check
would prove nothing).
"""

import json
import pathlib
import sys

import jsonschema


def main():
    schema_path, folder = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    schema = json.loads(schema_path.read_text(encoding="utf-8"))
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)

    outputs = sorted(folder.glob("*.json")) if folder.is_dir() else []
    if not outputs:
        print(f"no JSON output in {folder}: run the command-line tests first")
        return 1
    failures = 0
    for output in outputs:
        arguments = output.with_suffix(".args")
        line = arguments.read_text(encoding="utf-8") if arguments.exists() else "?"
        try:
            document = json.loads(output.read_text(encoding="utf-8"))
        except ValueError as error:
            failures += 1
            print(f"{output.name} (zazovod-cli {line}): not JSON: {error}")
            continue
        for error in validator.iter_errors(document):
            failures += 1
            where = "/".join(str(part) for part in error.absolute_path) or "(top)"
            print(f"{output.name} (zazovod-cli {line}): {where}: {error.message}")
    print(f"{len(outputs)} outputs checked against {schema_path.name}, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
