#!/usr/bin/env bash
# vantrel-map --db: the README's three queries run as README.md writes them
# over the fixture map/tests/database and compared with the answers it
# shows; more queries over the test code bases (codebase, beyond) with
# exact answers, and every row of them as it was; names holding quotes
# stay text; the database leaves
# map.json and the site as they are; and the failures (a folder that cannot
# be written, SQLite failing mid-way, a stop signal) leave no file and the
# previous database. Skipped (77) without the sqlite3 command.
#   db_check.sh VANTREL-MAP VANTREL-MAP-TEST-PAUSES
set -uo pipefail
map=$(realpath "$1")
paused=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
command -v sqlite3 >/dev/null 2>&1 || { echo "sqlite3 is not installed (scripts/install-deps installs it)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/map-db-XXXXXX")
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# answer NAME DB SQL: sqlite3's answer is standard input, exactly.
answer() {
    local name=$1 db=$2 sql=$3
    cat >"$work/want"
    sqlite3 "$db" "$sql" >"$work/got" 2>&1 || fail "$name: sqlite3 failed: $(head -c 300 "$work/got")"
    cmp -s "$work/want" "$work/got" || fail "$name: $(diff "$work/want" "$work/got" | head -20)"
}
no_temporaries() {  # FOLDER NAME
    local left
    left=$(find "$1" -maxdepth 1 -name '.*.vantrel-map-*' | head -n 3)
    [ -z "$left" ] || fail "$2: temporaries left: $left"
}

# The README's run and queries, from the repository's folder as it says.
extract() { bash "$repo/tests/scripts/docs_extract.sh" "$repo/README.md" "$1"; }
mkdir -p "$work/readme"
(cd "$repo" && PATH="$(dirname "$map"):$PATH" && eval "$(extract db-map | sed "s| -o site --db map.db | -o $work/readme/site --db $work/readme/map.db |")") \
    >"$work/readme/out" 2>&1 || fail "the README's map: $(head -c 300 "$work/readme/out")"
grep -qx "database: $work/readme/map.db" "$work/readme/out" || fail "the summary does not name the database"
for query in copies callers unperformed; do
    extract "db-$query-output" >"$work/want" || fail "README: no answer of db-$query"
    (cd "$work/readme" && bash -c "$(extract "db-$query")") >"$work/got" 2>&1
    cmp -s "$work/want" "$work/got" || fail "README query db-$query: $(diff "$work/want" "$work/got" | head -20)"
done
db=$work/readme/map.db

# Every table and index of the schema, and nothing else.
answer "the schema's tables" "$db" "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name" <<'OUT'
calls
copies
file_uses
files
members
paragraphs
performs
programs
sections
sources
sql_tables
table_uses
OUT
answer "the schema is the documented text" "$db" "SELECT count(*) FROM sqlite_master WHERE sql IS NOT NULL" <<OUT
$(grep -c '^CREATE ' "$repo/map/schema/map_db.sql")
OUT

# Names holding quotes went in as values: they read back as text, byte for
# byte, and every table is still there.
answer "a PROGRAM-ID with a quote" "$db" "SELECT id, name, typeof(name) FROM programs WHERE name = 'O''HARA'" <<'OUT'
2|O'HARA|text
OUT
answer "an ASSIGN of SQL" "$db" "SELECT assign, literal FROM files ORDER BY id" <<'OUT'
x'); DROP TABLE programs; --|1
LEDGERDD|0
OUT
answer "a missing member with a quote" "$db" "SELECT m.name, m.missing, c.outcome, c.line FROM copies c JOIN members m ON m.id = c.member_id WHERE m.missing = 1" <<'OUT'
IT'S|1|missing|6
OUT
answer "a table with a quote" "$db" "SELECT t.name, u.kind, p.name FROM table_uses u JOIN sql_tables t ON t.id = u.table_id JOIN programs p ON p.id = u.program_id" <<'OUT'
Q'T|delete|O'HARA
OUT
# A THRU range reaches each procedure in it, a GO TO its target.
answer "performs of a THRU range" "$db" "SELECT procedure, how, ifnull(first, '-'), ifnull(last, '-'), from_procedure, line FROM performs WHERE program_id = 1 ORDER BY id" <<'OUT'
OPEN-PROC|perform|OPEN-PROC|CLOSE-PROC|MAIN-PROC|16
READ-PROC|perform|OPEN-PROC|CLOSE-PROC|MAIN-PROC|16
READ-ONE|perform|OPEN-PROC|CLOSE-PROC|MAIN-PROC|16
CLOSE-PROC|perform|OPEN-PROC|CLOSE-PROC|MAIN-PROC|16
SPARE-PROC|go-to|-|-|OLD-PROC|31
OUT
answer "paragraphs in their sections" "$db" "SELECT p.name, ifnull(s.name, '-'), p.line, p.last_line FROM paragraphs p LEFT JOIN sections s ON s.id = p.section_id ORDER BY p.id" <<'OUT'
READ-ONE|READ-PROC|24|25
UNUSED-PARA|MAIN-PROC|17|18
OUT
# A dynamic CALL: a row per name the identifier may hold, with the line
# that gives the name.
answer "a dynamic CALL's names" "$db" "SELECT target, identifier, ifnull(callee_id, '-'), resolution, line, name_line FROM calls WHERE kind = 'dynamic' ORDER BY id" <<'OUT'
POSTING|WS-PGM|3|program-id|17|13
O'HARA|WS-PGM|2|program-id|17|18
POSTING|WS-PGM|3|program-id|19|13
O'HARA|WS-PGM|2|program-id|19|18
OUT
answer "files by mode" "$db" "SELECT f.assign, u.verb, ifnull(u.mode, '-'), ifnull(u.record, '-'), p.name, u.line FROM file_uses u JOIN files f ON f.id = u.file_id JOIN programs p ON p.id = u.program_id ORDER BY u.id" <<'OUT'
LEDGERDD|select|-|-|LEDGER|6
LEDGERDD|open|i-o|-|LEDGER|22
LEDGERDD|read|-|-|LEDGER|25
x'); DROP TABLE programs; --|select|-|-|O'HARA|6
x'); DROP TABLE programs; --|open|output|-|O'HARA|13
x'); DROP TABLE programs; --|write|-|OUT-REC|O'HARA|14
OUT
answer "a member's file and title" "$db" "SELECT m.name, s.path, s.kind, m.title FROM members m JOIN sources s ON s.id = m.source_id" <<'OUT'
ACCOUNT|map/tests/database/COPYLIB/ACCOUNT.CPY|member|[ACCOUNT RECORD]
OUT

# The test code base: members found and missing, calls with hostile names,
# CP932 names as UTF-8; beside a map without --db, map.json and the site
# are the same bytes.
cb=$here/codebase
(cd "$cb" && "$map" -C COPYLIB1 -C COPYLIB2 -o "$work/cb" --db "$work/cb.db" SRC >/dev/null 2>&1) || fail "the map of the test code base"
(cd "$cb" && "$map" -C COPYLIB1 -C COPYLIB2 -o "$work/cb-plain" SRC >/dev/null 2>&1) || fail "the map of the test code base without --db"
diff -r "$work/cb" "$work/cb-plain" >"$work/diff" 2>&1 || fail "--db changed the site: $(head -c 300 "$work/diff")"
answer "who copies TOKUI" "$work/cb.db" "SELECT DISTINCT p.name FROM copies c JOIN members m ON m.id = c.member_id JOIN programs p ON p.id = c.program_id WHERE m.name = 'TOKUI' ORDER BY p.name" <<'OUT'
SUB01
URIAGE01
OUT
answer "who needs a missing member" "$work/cb.db" "SELECT m.name, p.name, c.line FROM copies c JOIN members m ON m.id = c.member_id JOIN programs p ON p.id = c.program_id WHERE m.missing = 1 ORDER BY m.id, p.id" <<'OUT'
../../x"&amp;|<script>alert(1)</script>|7
NAIMEMBER|SUB01|7
NAIMEMBER|URIAGE01|9
OUT
answer "who calls SUB01" "$work/cb.db" "SELECT caller.name, c.line FROM calls c JOIN programs callee ON callee.id = c.callee_id JOIN programs caller ON caller.id = c.program_id WHERE callee.name = 'SUB01' ORDER BY caller.name" <<'OUT'
<script>alert(1)</script>|15
URIAGE01|18
OUT
answer "unresolved calls" "$work/cb.db" "SELECT p.name, c.target, c.resolution FROM calls c JOIN programs p ON p.id = c.program_id WHERE c.callee_id IS NULL ORDER BY c.id" <<'OUT'
<script>alert(1)</script>|javascript:alert(1)|unresolved
URIAGE01|PRTOUT|unresolved
OUT
answer "names of CP932 and of markup" "$work/cb.db" "SELECT p.name, s.name, s.line FROM sections s JOIN programs p ON p.id = s.program_id WHERE s.name IN ('集計-SEC', '</textarea><b>', 'X<&>') ORDER BY s.id" <<'OUT'
Kyotsu|集計-SEC|18
<script>alert(1)</script>|</textarea><b>|18
<script>alert(1)</script>|X<&>|22
OUT
answer "the member's title" "$work/cb.db" "SELECT name, title FROM members WHERE missing = 0 ORDER BY id" <<'OUT'
TOKUI|[得意先マスタ　レコード定義]
SHOHIN|[商品マスタ]
OUT

# CICS, SQL and files (map/tests/beyond).
(cd "$here/beyond" && "$map" -o "$work/b" --db "$work/b.db" SRC >/dev/null 2>&1) || fail "the map of beyond"
answer "CICS LINK and XCTL" "$work/b.db" "SELECT p.name, c.via, c.kind, ifnull(c.target, '-'), ifnull(c.identifier, '-'), ifnull(callee.name, '-') FROM calls c JOIN programs p ON p.id = c.program_id LEFT JOIN programs callee ON callee.id = c.callee_id ORDER BY c.id" <<'OUT'
MENU|call|static|FILEPGM|-|FILEPGM
ONLINE|cics-link|cics-link|SQLPGM|-|SQLPGM
ONLINE|cics-xctl|cics-xctl|MENU|WS-NEXT|MENU
ONLINE|call|unresolved-dynamic|-|WS-LOST|-
OUT
# (the control byte in XHOSTILE's table name shown as <01>)
answer "who names a table" "$work/b.db" "SELECT ifnull(t.schema_name, '-'), replace(t.name, char(1), '<01>'), u.kind, ifnull(u.cursor, '-'), p.name, u.line FROM table_uses u JOIN sql_tables t ON t.id = u.table_id JOIN programs p ON p.id = u.program_id ORDER BY t.id, u.id" <<'OUT'
-|</script><i>&"x<01>|select|-|XHOSTILE|15
-|a<b>&'c|delete|-|SQLPGM|14
SHOP|ORDERS|cursor|C1|SQLPGM|6
SHOP|ORDERS|insert|-|SQLPGM|12
SHOP|ORDERS|update|-|SQLPGM|13
SHOP|ORDERS|fetch|C1|SQLPGM|11
OUT
answer "a system member" "$work/b.db" "SELECT member, ifnull(member_id, '-'), outcome FROM copies" <<'OUT'
SQLCA|-|system
OUT

# Every row of the three code bases, exactly (map/tests/database/rows.txt;
# values as SQL literals, ids and order included).
all_rows() {  # DB
    local table
    for table in sources programs sections paragraphs performs calls members copies files file_uses sql_tables table_uses; do
        echo "-- $table"
        sqlite3 -batch -cmd '.mode quote' "$1" "SELECT * FROM $table ORDER BY id"
    done
}
{
    echo "== database"; all_rows "$db"
    echo "== codebase"; all_rows "$work/cb.db"
    echo "== beyond"; all_rows "$work/b.db"
} >"$work/rows" 2>&1
cmp -s "$here/database/rows.txt" "$work/rows" || fail "the rows of the test code bases: $(diff "$here/database/rows.txt" "$work/rows" | head -20)"

# The refusals: inside the site, map.json's file, a folder, a source.
refused() {  # NAME STATUS MESSAGE -- command...
    local name=$1 want=$2 message=$3
    shift 4
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" -eq "$want" ] || fail "$name: exit status $got, expected $want"
    [ "$(cat "$work/err")" = "$message" ] || fail "$name: stderr is: $(head -c 300 "$work/err")"
}
src=$here/database/SRC
refused "--db inside the site" 2 "vantrel-map: --db $work/s/x.db: inside the site's folder $work/s" -- \
    "$map" -o "$work/s" --db "$work/s/x.db" "$src"
refused "--db on map.json" 2 "vantrel-map: --db $work/j.json: the file of map.json" -- \
    "$map" -o "$work/s" --json "$work/j.json" --db "$work/j.json" "$src"
mkdir -p "$work/folder.db"
refused "--db a folder" 3 "vantrel-map: cannot write $work/folder.db: Is a directory" -- \
    "$map" -o "$work/s" --db "$work/folder.db" "$src"
refused "--db a source" 2 "vantrel-map: --db $src/OHARA.CBL: a source of the run" -- \
    "$map" -o "$work/s" --db "$src/OHARA.CBL" "$src"
[ ! -e "$work/s" ] || fail "a refused run made the site"

# A link at the target is resolved: the file it leads to is replaced.
mkdir -p "$work/l"
: >"$work/l/real.db"
ln -s real.db "$work/l/link.db"
"$map" -o "$work/l/site" --db "$work/l/link.db" "$src" >/dev/null 2>&1 || fail "--db a link"
[ -L "$work/l/link.db" ] && [ "$(sqlite3 "$work/l/real.db" 'SELECT count(*) FROM programs')" = 3 ] ||
    fail "--db a link: the link's file is not the database"

# Failures leave the previous site and database byte for byte, and no
# temporary. SQLite failing mid-way: a file size limit stops the database
# (the site's files are smaller).
mkdir -p "$work/f"
"$map" -o "$work/f/site" --db "$work/f/map.db" "$src" >/dev/null 2>&1 || fail "the first map"
cp -a "$work/f" "$work/f-before"
(trap '' XFSZ; ulimit -f 64; exec "$map" -o "$work/f/site" --db "$work/f/map.db" "$src") >"$work/out" 2>"$work/err"
got=$?
[ "$got" -eq 3 ] || fail "SQLite failing: exit status $got, expected 3"
grep -q "^vantrel-map: cannot write the database $work/f/map.db: [^ ]" "$work/err" ||
    fail "SQLite failing: stderr is: $(head -c 300 "$work/err")"
diff -r "$work/f-before" "$work/f" >"$work/diff" 2>&1 || fail "SQLite failing: the previous outputs changed: $(head -c 300 "$work/diff")"
no_temporaries "$work/f" "SQLite failing"

# A stop signal while the database is written: status 143, all as it was.
VANTREL_MAP_PAUSE_AT=swap VANTREL_MAP_PAUSE_FILE="$work/pause" "$paused" -o "$work/f/site" --db "$work/f/map.db" "$src" \
    >"$work/pout" 2>"$work/perr" &
pid=$!
for _ in $(seq 300); do [ -e "$work/pause" ] && break; sleep 0.05; done
[ -e "$work/pause" ] || fail "pause before the swap: never reached: $(head -c 300 "$work/perr")"
ls -A "$work/f" | grep -q '^\.map\.db\.vantrel-map-' || fail "no temporary of the database while it is written"
kill -TERM "$pid"
rm -f "$work/pause"
wait "$pid"
got=$?
[ "$got" -eq 143 ] || fail "SIGTERM before the swap: exit status $got"
diff -r "$work/f-before" "$work/f" >"$work/diff" 2>&1 || fail "SIGTERM: the previous outputs changed: $(head -c 300 "$work/diff")"
no_temporaries "$work/f" "SIGTERM"

# A folder that cannot be written: refused before anything is read. Root
# writes everywhere, so as root the map runs as nobody (setpriv).
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    if command -v setpriv >/dev/null 2>&1; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else echo "SKIPPED (this part): an unwritable folder as root needs setpriv"; as_user=(skip); fi
fi
if [ "${as_user[0]:-}" != skip ] && "${as_user[@]}" test -x "$map" && "${as_user[@]}" test -r "$src/OHARA.CBL"; then
    mkdir -p "$work/ro" "$work/rw" && chmod 555 "$work/ro" && chmod 777 "$work/rw"
    refused "an unwritable folder" 3 "vantrel-map: cannot write in $work/ro: Permission denied" -- \
        "${as_user[@]}" "$map" -o "$work/rw/site" --db "$work/ro/map.db" "$src"
    [ -z "$(ls -A "$work/ro")" ] && [ -z "$(ls -A "$work/rw")" ] || fail "an unwritable folder: something was written"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "the database answers as expected"
