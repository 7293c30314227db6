#!/usr/bin/python3
"""Validates a site's map.json against map/schema/map.schema.json (Debian's
python3-jsonschema; exit 77, skipped, without it).

    schema_check.py SITE SCHEMA
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("schema check skipped: python3-jsonschema is not installed (scripts/install-deps installs it)")
    sys.exit(77)

with open(sys.argv[2], encoding="utf-8") as f:
    schema = json.load(f)
with open(sys.argv[1] + "/map.json", encoding="utf-8") as f:
    data = json.load(f)
validator = jsonschema.Draft202012Validator(schema)
errors = sorted(validator.iter_errors(data), key=lambda e: list(e.path))
for e in errors[:20]:
    print("FAIL: %s: %s" % ("/".join(str(p) for p in e.path), e.message))
if errors:
    sys.exit(1)
# The schema must hold the record's hex fields too: the test code base has a
# name that does not convert? If not, a made-up one is checked.
bad = dict(data["programs"][0], program_name="X\ufffd", program_name_hex="58ff")
for e in validator.iter_errors(dict(data, programs=[bad])):
    print("FAIL: a _hex field: %s" % e.message)
    sys.exit(1)
# An ambiguous CALL target holds its candidates and no program; the others none.
ambiguous = {"from": 0, "target": "X", "to": None, "resolved_by": "ambiguous", "candidates": [0, 1], "kind": "static"}
wrong = [dict(ambiguous, candidates=[0]), dict(ambiguous, to=1), {k: v for k, v in ambiguous.items() if k != "candidates"},
         {"from": 0, "target": "X", "to": 0, "resolved_by": "program-id", "candidates": [0, 1], "kind": "static"},
         dict(ambiguous, kind="goto"), {k: v for k, v in ambiguous.items() if k != "kind"}]
for e in validator.iter_errors(dict(data, calls=[ambiguous])):
    print("FAIL: an ambiguous CALL target: %s" % e.message)
    sys.exit(1)
for call in wrong:
    if validator.is_valid(dict(data, calls=[call])):
        print("FAIL: the schema takes %r" % call)
        sys.exit(1)
# The faithful facts: a COPY's outcome and a line's file are held to the schema.
read = next(p for p in data["programs"] if p["status"] == "read" and p["copies"])
copy = dict(read["copies"][0], outcome="gone")
line = {"line": 3}
for wrong_program in (dict(read, copies=[copy]), dict(read, first=line), dict(read, parent=-1),
                      dict(read, calls=[{"target": "X", "kind": "dynamic", "from": "", "line": {"file": 0, "line": 1}}]),
                      dict(read, calls=[{"target": "X", "kind": "identifier", "via": "call", "from": "",
                                         "line": {"file": 0, "line": 1}}]),
                      dict(read, calls=[{"target": "X", "kind": "literal", "via": "cics-return", "from": "",
                                         "line": {"file": 0, "line": 1}}]),
                      dict(read, file_uses=[{"verb": "open", "file": "F", "from": "", "line": {"file": 0, "line": 1}}]),
                      dict(read, sql_tables=[{"kind": "merge", "schema": "", "table": "T", "from": "",
                                              "line": {"file": 0, "line": 1}}]),
                      dict(read, first={"file": "a", "line": 1})):
    if validator.is_valid(dict(data, programs=[wrong_program])):
        print("FAIL: the schema takes a program with %r" % {k: v for k, v in wrong_program.items() if v != read.get(k)})
        sys.exit(1)
print("schema_check: map.json is valid (%d programs)" % len(data["programs"]))
