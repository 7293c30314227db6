#!/usr/bin/env bash
# unreadable_source.sh VANTREL
# A.CBL is read, U.CBL (mode 000) cannot be opened: its message with the
# system's text for EACCES on standard error, exit status 8, A.TXT complete,
# no U.TXT and C.CBL not processed.
set -u
bin=$(readlink -f "$1")
work=$(mktemp -d)
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"

program() {
    printf '000100 IDENTIFICATION DIVISION.\r\n000200 PROGRAM-ID. %s.\r\n000300 PROCEDURE DIVISION.\r\n' "$1"
}
program AAA >"$work/A.CBL"
program UUU >"$work/U.CBL"
program CCC >"$work/C.CBL"
chmod 000 "$work/U.CBL"
chmod 777 "$work"  # the unprivileged user writes A.TXT here

. "$(dirname "${BASH_SOURCE[0]}")/unprivileged_run.sh"
require_unreadable "$work/U.CBL"

(cd "$work" && "${run[@]}" "$bin" A.CBL U.CBL C.CBL) >"$work/stdout" 2>"$work/stderr"
status=$?

fail=0
# コボルソース in CP932: 83 52 83 7B 83 8B 83 5C 81 5B 83 58
label=$'\x83R\x83{\x83\x8B\x83\\\x81[\x83X'
expected_stderr="${label}(OPEN):U.CBL: Permission denied"
[ "$status" = 8 ] || { echo "FAIL: exit status $status, expected 8"; fail=1; }
if [ "$(cat "$work/stderr")" != "$expected_stderr" ] || [ "$(tail -c 1 "$work/stderr" | od -An -c | tr -d ' ')" != '\n' ]; then
    echo "FAIL: standard error differs:"; cat -v "$work/stderr"; fail=1
fi
# A.TXT and the console are what a run on A.CBL alone gives.
mkdir "$work/alone" && cp "$work/A.CBL" "$work/alone/"
(cd "$work/alone" && "$bin" A.CBL) >"$work/alone/stdout" 2>/dev/null
cmp -s "$work/A.TXT" "$work/alone/A.TXT" || { echo "FAIL: A.TXT incomplete"; fail=1; }
cmp -s "$work/stdout" "$work/alone/stdout" || { echo "FAIL: standard output differs"; cat -v "$work/stdout"; fail=1; }
grep -q 'AAA' "$work/alone/A.TXT" || { echo "FAIL: no document from A.CBL alone"; fail=1; }
[ -e "$work/U.TXT" ] && { echo "FAIL: U.TXT was created"; fail=1; }
[ -e "$work/C.TXT" ] && { echo "FAIL: C.CBL was processed"; fail=1; }
[ "$fail" = 0 ] && echo ok
exit "$fail"
