#!/usr/bin/env bash
# Prints the text of one marked block of README.md, as UTF-8 with LF line
# ends: the lines inside the code fence that stands between
#   <!-- NAME:begin ... -->   and   <!-- NAME:end -->
#
#   docs_extract.sh README NAME
#
# Fails when the markers or the fence are missing, so a renamed or removed
# block cannot pass as an empty one.
set -euo pipefail
readme=$1
name=$2
awk -v name="$name" '
    index($0, "<!-- " name ":begin") == 1 { inside = 1; found = 1; next }
    inside && index($0, "<!-- " name ":end -->") == 1 { inside = 0; ended = 1; next }
    inside && /^```/ { fence++; next }
    inside && fence == 1 { print }
    END {
        if (!found || !ended) { print "README block " name ": markers missing" > "/dev/stderr"; exit 1 }
        if (fence != 2) { print "README block " name ": expected one code fence" > "/dev/stderr"; exit 1 }
    }
' "$readme"
