#!/usr/bin/env bash
# A source may be a FIFO with a writer (process substitution, a pipe fed by
# another program): it is read to its end like a file, while a copy member
# must be a regular file. The documents equal those of the same source read
# from a regular file. Every run is bounded by timeout, so a blocked open
# fails the test instead of hanging it.
#
#   fifo_source.sh VANTREL
set -u
vantrel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

crlf() { printf '%s\r\n' "$@"; }
crlf "000100 IDENTIFICATION DIVISION." "000200 PROGRAM-ID. PIPED." "000300 ENVIRONMENT DIVISION." \
    "000400 DATA DIVISION." "000500 WORKING-STORAGE SECTION." "000600     COPY TOKUI." \
    "000700 PROCEDURE DIVISION." "000800* MAIN PART" "000900 MAIN-0 SECTION." \
    "001000     PERFORM SUB-1." "001100 SUB-1 SECTION." "001200     EXIT." >A.CBL
crlf "000100* CUSTOMER MASTER" >TOKUI.CPY

timeout 20 "$vantrel" -G -Ofile.TXT A.CBL >/dev/null 2>&1 || fail "the regular source: status $?"

# Process substitution: the source is /dev/fd/N, a pipe.
timeout 20 "$vantrel" -G -Osubst.TXT <(cat A.CBL) >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "process substitution: status $status"
[ -s err.txt ] && fail "process substitution: standard error: $(cat -v err.txt)"
cmp -s file.TXT subst.TXT || fail "process substitution: the document differs"

# A FIFO whose writer comes after the open has begun waiting, in pieces.
mkfifo F.CBL
(sleep 0.3; head -c 100 A.CBL; sleep 0.3; tail -c +101 A.CBL) >F.CBL &
writer=$!
timeout 20 "$vantrel" -G -Ofifo.TXT F.CBL >/dev/null 2>err.txt
status=$?
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
[ "$status" -eq 0 ] || fail "FIFO source: status $status"
[ -s err.txt ] && fail "FIFO source: standard error: $(cat -v err.txt)"
cmp -s file.TXT fifo.TXT || fail "FIFO source: the document differs"

[ "$failures" -eq 0 ] && echo "FIFO sources read to their end"
[ "$failures" -eq 0 ]
