#!/usr/bin/env bash
# vantrel-map impact and diff on maps made here: the test code base
# (members direct and missing, a program's transitive callers with ties,
# an unknown name with close names), the faithful fixture (a member copied
# through another), a small code base before and after edits for diff,
# and the refusals (status 2). Outputs are compared exactly. With PYTHON,
# the pages of the maps of the test code base, the faithful fixture and
# beyond must show what impact prints (impact_pages_check.py).
#   impact_check.sh VANTREL-MAP [PYTHON]
set -uo pipefail
map=$1
python=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/map-impact-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# check NAME STATUS EXPECTED-FILE -- command...: stdout exactly, and the status.
check() {
    local name=$1 want=$2 expected=$3
    shift 4
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" -eq "$want" ] || fail "$name: exit status $got, expected $want; stderr: $(head -c 300 "$work/err")"
    cmp -s "$expected" "$work/out" || fail "$name: output differs: $(diff "$expected" "$work/out" | head -20)"
}
# refused NAME MESSAGE -- command...: status 2, stderr exactly the message.
refused() {
    local name=$1 message=$2
    shift 3
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" -eq 2 ] || fail "$name: exit status $got, expected 2"
    [ "$(cat "$work/err")" = "$message" ] || fail "$name: stderr is: $(head -c 300 "$work/err")"
    [ ! -s "$work/out" ] || fail "$name: something on standard output"
}

cb=$here/codebase
"$map" -C "$cb/COPYLIB1" -C "$cb/COPYLIB2" -o "$work/cb" "$cb/SRC" >/dev/null 2>&1 || fail "the map of the test code base"
cbmap=$work/cb/map.json

cat >"$work/want" <<'OUT'
member TOKUI: 3 programs
  SUB01 (SUB01.CBL), distance 1: TOKUI -[copy]-> SUB01
  URIAGE01 (URIAGE01.CBL), distance 1: TOKUI -[copy]-> URIAGE01
  <script>alert(1)</script> (HOSTILE.CBL), distance 2: TOKUI -[copy]-> SUB01 -[static]-> <script>alert(1)</script>
member NAIMEMBER (missing): 3 programs
  SUB01 (SUB01.CBL), distance 1: NAIMEMBER -[copy]-> SUB01
  URIAGE01 (URIAGE01.CBL), distance 1: NAIMEMBER -[copy]-> URIAGE01
  <script>alert(1)</script> (HOSTILE.CBL), distance 2: NAIMEMBER -[copy]-> SUB01 -[static]-> <script>alert(1)</script>
OUT
check "members, text" 0 "$work/want" -- "$map" impact --map "$cbmap" TOKUI naimember

cat >"$work/want" <<'OUT'
program SUB01 (SUB01.CBL): 2 programs
  <script>alert(1)</script> (HOSTILE.CBL), distance 1: SUB01 -[static]-> <script>alert(1)</script>
  URIAGE01 (URIAGE01.CBL), distance 1: SUB01 -[static]-> URIAGE01
OUT
check "program, text" 0 "$work/want" -- "$map" impact --map "$cbmap" --kind program SUB01
printf '%s\n' '{"names":[{"close_names":[],"found":[{"kind":"program","missing":false,"name":"SUB01","reached":[{"distance":1,"path":[{"how":"static","program":"<script>alert(1)</script>","source":"HOSTILE.CBL"}],"program":"<script>alert(1)</script>","source":"HOSTILE.CBL"},{"distance":1,"path":[{"how":"static","program":"URIAGE01","source":"URIAGE01.CBL"}],"program":"URIAGE01","source":"URIAGE01.CBL"}],"source":"SUB01.CBL"}],"name":"SUB01"}],"root":"'"$cb"'/SRC/"}' >"$work/want"
check "program, json" 0 "$work/want" -- "$map" impact --map "$cbmap" --format json SUB01

cat >"$work/want" <<'OUT'
SUB0: not in the map; close names: SUB01 SUB02
member TOKUI: 3 programs
  SUB01 (SUB01.CBL), distance 1: TOKUI -[copy]-> SUB01
  URIAGE01 (URIAGE01.CBL), distance 1: TOKUI -[copy]-> URIAGE01
  <script>alert(1)</script> (HOSTILE.CBL), distance 2: TOKUI -[copy]-> SUB01 -[static]-> <script>alert(1)</script>
OUT
check "unknown name" 1 "$work/want" -- "$map" impact --map "$cbmap" SUB0 TOKUI
printf 'TOKUI: not in the map\n' >"$work/want"
check "a kind that has no such name" 1 "$work/want" -- "$map" impact --map "$cbmap" --kind program TOKUI

# A member copied through another (faithful: FIELDS inside RECS, copied
# as "recs"), and transitive callers through a CALL.
(cd "$here/faithful" && "$map" -C COPYLIB -C SHOP -o "$work/f" SRC >/dev/null 2>&1) || fail "the map of faithful"
cat >"$work/want" <<'OUT'
member FIELDS: 2 programs
  OUTER (BATCH.CBL), distance 1: FIELDS -[copy via recs]-> OUTER
  MAIN (MAIN.CBL), distance 2: FIELDS -[copy via recs]-> OUTER -[static]-> MAIN
OUT
check "nested member" 0 "$work/want" -- "$map" impact --map "$work/f/map.json" FIELDS
printf '%s\n' '{"names":[{"close_names":[],"found":[{"kind":"member","missing":false,"name":"FIELDS","reached":[{"distance":1,"path":[{"how":"copy via recs","program":"OUTER","source":"BATCH.CBL"}],"program":"OUTER","source":"BATCH.CBL"},{"distance":2,"path":[{"how":"copy via recs","program":"OUTER","source":"BATCH.CBL"},{"how":"static","program":"MAIN","source":"MAIN.CBL"}],"program":"MAIN","source":"MAIN.CBL"}]}],"name":"FIELDS"}],"root":"SRC/"}' >"$work/want"
check "nested member, json" 0 "$work/want" -- "$map" impact --format json --map "$work/f/map.json" FIELDS

# Tables and files (beyond): a table by SCHEMA.TABLE or by its bare name,
# a file by its ASSIGN name (markup and quotes as text), the users' kinds
# and modes, callers through CICS LINK and an XCTL of a name an identifier
# holds (marked dynamic); --kind table narrows a name to the tables.
(cd "$here/beyond" && "$map" -o "$work/b" SRC >/dev/null 2>&1) || fail "the map of beyond"
cat >"$work/want" <<'OUT'
table SHOP.ORDERS: 2 programs
  SQLPGM (SQLPGM.CBL), distance 1: SHOP.ORDERS -[cursor,fetch,insert,update]-> SQLPGM
  ONLINE (ONLINE.CBL), distance 2: SHOP.ORDERS -[cursor,fetch,insert,update]-> SQLPGM -[cics-link]-> ONLINE
table SHOP.ORDERS: 2 programs
  SQLPGM (SQLPGM.CBL), distance 1: SHOP.ORDERS -[cursor,fetch,insert,update]-> SQLPGM
  ONLINE (ONLINE.CBL), distance 2: SHOP.ORDERS -[cursor,fetch,insert,update]-> SQLPGM -[cics-link]-> ONLINE
file out<&>"x.dat: 3 programs
  FILEPGM (FILEPGM.CBL), distance 1: out<&>"x.dat -[output]-> FILEPGM
  MENU (MENU.CBL), distance 2: out<&>"x.dat -[output]-> FILEPGM -[static]-> MENU
  ONLINE (ONLINE.CBL), distance 3: out<&>"x.dat -[output]-> FILEPGM -[static]-> MENU -[cics-xctl dynamic]-> ONLINE
OUT
check "table and file" 0 "$work/want" -- "$map" impact --map "$work/b/map.json" orders SHOP.ORDERS 'out<&>"x.dat'
cat >"$work/want" <<'OUT'
table a<b>&'c: 2 programs
  SQLPGM (SQLPGM.CBL), distance 1: a<b>&'c -[delete]-> SQLPGM
  ONLINE (ONLINE.CBL), distance 2: a<b>&'c -[delete]-> SQLPGM -[cics-link]-> ONLINE
infile: not in the map
OUT
check "a kind picked" 1 "$work/want" -- "$map" impact --map "$work/b/map.json" --kind table "a<b>&'c" infile

# Maps that cannot be used: status 2 with a message naming the file.
printf '[1,' >"$work/bad.json"
refused "not JSON" "vantrel-map: $work/bad.json is not JSON (at byte 3: Invalid value.)" -- "$map" impact --map "$work/bad.json" X
sed 's/"version":4/"version":9/' "$cbmap" >"$work/v9.json"
refused "another version" "vantrel-map: $work/v9.json: map.json version 9; this vantrel-map reads versions 3 to 4" -- \
    "$map" impact --map "$work/v9.json" X
refused "no map" "vantrel-map: cannot read $work/none.json: No such file or directory" -- "$map" impact --map "$work/none.json" X
cd "$work" || exit 1
refused "the default map" "vantrel-map: cannot read vantrel-map/map.json: No such file or directory" -- "$map" impact X
cd "$here" || exit 1

# diff: a small code base before and after edits.
src() {  # FILE PROGRAM-ID LINE...
    local file=$1 id=$2
    shift 2
    printf '%s\r\n' "000100 IDENTIFICATION DIVISION." "000200 PROGRAM-ID. $id." "000300 DATA DIVISION." \
        "000400 WORKING-STORAGE SECTION." "$@" >"$file"
}
mkdir -p "$work/old/SRC" "$work/new/SRC" "$work/lib"
printf '%s\r\n' "000100 01  REC PIC X." >"$work/lib/REC.CPY"
src "$work/old/SRC/A.CBL" A "000500     COPY REC." "000600 PROCEDURE DIVISION." "000700 MAIN-PROC SECTION." \
    "000800     CALL 'B'." "000900     STOP RUN."
src "$work/old/SRC/B.CBL" B "000600 PROCEDURE DIVISION." "000700 MAIN-PROC SECTION." "000800     EXIT PROGRAM."
src "$work/old/SRC/GONE.CBL" GONE "000600 PROCEDURE DIVISION." "000700 MAIN-PROC SECTION." "000800     CALL 'B'."
# After: A's lines only moved (a comment line more); B copies a member that
# is missing and calls C; GONE removed; C added.
src "$work/new/SRC/A.CBL" A "000500     COPY REC." "000600 PROCEDURE DIVISION." "000650*" "000700 MAIN-PROC SECTION." \
    "000800     CALL 'B'." "000900     STOP RUN."
src "$work/new/SRC/B.CBL" B "000500     COPY NEWMISS." "000600 PROCEDURE DIVISION." "000700 MAIN-PROC SECTION." \
    "000750     CALL 'C'." "000800     EXIT PROGRAM."
src "$work/new/SRC/C.CBL" C "000600 PROCEDURE DIVISION." "000700 MAIN-PROC SECTION." "000800     EXIT PROGRAM."
"$map" -C "$work/lib" -o "$work/o" "$work/old/SRC" >/dev/null 2>&1 || fail "the map before"
"$map" -C "$work/lib" -o "$work/n" "$work/new/SRC" >/dev/null 2>&1 || fail "the map after"
cat >"$work/want" <<'OUT'
program added: C.CBL C
program removed: GONE.CBL GONE
program changed: B.CBL B
  + call C (literal, in MAIN-PROC)
  + part NEWMISS
call added: B.CBL B -> C (static, to C.CBL C)
call removed: GONE.CBL GONE -> B (static, to B.CBL B)
member where-used changed: NEWMISS
  + B.CBL B
member newly missing: NEWMISS
OUT
check "diff, text" 1 "$work/want" -- "$map" diff "$work/o/map.json" "$work/n/map.json"
printf '%s\n' '{"calls_added":["B.CBL B -> C (static, to C.CBL C)"],"calls_removed":["GONE.CBL GONE -> B (static, to B.CBL B)"],"members_changed":[{"added":["B.CBL B"],"name":"NEWMISS","removed":[]}],"newly_missing":["NEWMISS"],"programs_added":["C.CBL C"],"programs_changed":[{"added":["call C (literal, in MAIN-PROC)","part NEWMISS"],"program":"B.CBL B","removed":[]}],"programs_removed":["GONE.CBL GONE"],"same":false}' >"$work/want"
check "diff, json" 1 "$work/want" -- "$map" diff --format json "$work/o/map.json" "$work/n/map.json"
# The same code base mapped from elsewhere: its root differs, nothing else.
cp -r "$work/old" "$work/moved"
"$map" -C "$work/lib" -o "$work/m" "$work/moved/SRC" >/dev/null 2>&1 || fail "the map moved"
: >"$work/want"
check "diff, same" 0 "$work/want" -- "$map" diff "$work/o/map.json" "$work/m/map.json"
sed 's/"version":4/"version":3/' "$work/n/map.json" >"$work/n3.json"
refused "diff, versions differ" \
    "vantrel-map: $work/o/map.json is map.json version 4, $work/n3.json version 3: maps of one version compare" -- \
    "$map" diff "$work/o/map.json" "$work/n3.json"
refused "diff, not JSON" "vantrel-map: $work/bad.json is not JSON (at byte 3: Invalid value.)" -- \
    "$map" diff "$work/o/map.json" "$work/bad.json"

# Only a bare first argument is a command: ./impact is a folder to map.
mkdir -p "$work/dir/impact"
cp "$cb/SRC/SUB01.CBL" "$work/dir/impact/"
(cd "$work/dir" && "$map" -o site ./impact >"$work/out" 2>&1) || fail "./impact: not mapped: $(head -c 300 "$work/out")"
[ -f "$work/dir/site/map.json" ] || fail "./impact: no map.json"
"$map" --help >"$work/out" 2>&1
grep -qF "vantrel-map impact NAME..." "$work/out" && grep -qF "vantrel-map diff OLD.json NEW.json" "$work/out" ||
    fail "--help does not name the commands"
"$map" impact --kind nothing X >/dev/null 2>&1
[ $? -eq 2 ] || fail "a bad --kind is not status 2"

if [ -n "$python" ]; then
    for site in "$work/cb" "$work/f" "$work/b"; do
        "$python" "$here/impact_pages_check.py" "$map" "$site" >"$work/out" 2>&1 ||
            fail "the impact on the pages of $site: $(head -c 600 "$work/out")"
    done
fi

if [ "$failures" -eq 0 ]; then echo "impact_check: passed"; else echo "impact_check: $failures failures"; exit 1; fi
