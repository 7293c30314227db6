#!/usr/bin/env bash
# The copy library and its members are kept from one lookup to the next only
# while they stay unchanged. A run that pauses on a FIFO source lets the
# library change in the middle: a member rewritten in place, a member added,
# and the run's own document written into the library. Every later lookup
# must see the change, as a lookup that reads the library afresh would.
#
#   member_cache.sh VANTREL
set -u
vantrel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir lib

crlf() { printf '%s\r\n' "$@"; }
program() {
    crlf "000100 IDENTIFICATION DIVISION." "000200 PROGRAM-ID. $1." "000300 ENVIRONMENT DIVISION." \
        "000400 DATA DIVISION." "000500 WORKING-STORAGE SECTION." \
        "000600     COPY X." "000700     COPY Y." "000800     COPY x." "000900     COPY A.TXT."
}
crlf "000100* old title of x" >lib/X.CPY
crlf "000100* title of a" >lib/A.TXT
program A >A.CBL
program B >B.CBL
mkfifo F.CBL
# Kept only once unchanged for two seconds: let the library settle.
sleep 2.5

"$vantrel" -Clib/ -Olib/ A.CBL F.CBL B.CBL >out.txt 2>err.txt &
pid=$!
sleep 0.5   # A is done; the run waits for F.CBL
crlf "000100* new title of x" >lib/X.CPY
crlf "000100* brand new y" >lib/Y.CPY
program F >F.CBL
wait "$pid"
status=$?

failures=0
expect() {   # expect DOCUMENT TEXT...: each text is a line of the document
    local doc=$1 text
    shift
    for text in "$@"; do
        if ! tr -d '\r' <"lib/$doc" | grep -qxF -- "$text"; then
            echo "FAIL: $doc lacks the line '$text'"
            failures=$((failures + 1))
        fi
    done
}
[ "$status" -eq 0 ] || { echo "FAIL: status $status"; cat err.txt; failures=$((failures + 1)); }
expect A.TXT "      [X       ]          | [old title of x]" "      [Y       ]          | " \
    "      [x       ]          | [old title of x]"
# A.TXT is each time the first source's document, emptied when it was opened
# and holding no comment line since: no title, not the old one.
expect A.TXT "      [A.TXT   ]          | "
expect F.TXT "      [X       ]          | [new title of x]" "      [Y       ]          | [brand new y]" \
    "      [x       ]          | [new title of x]" "      [A.TXT   ]          | "
expect B.TXT "      [X       ]          | [new title of x]" "      [Y       ]          | [brand new y]"
grep -q "lib/Y:" err.txt || { echo "FAIL: no message for the missing Y in the first source"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "member cache: every change seen"
[ "$failures" -eq 0 ]
