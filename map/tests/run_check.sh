#!/usr/bin/env bash
# vantrel-map's command line, exit statuses and console, on the test code
# base: help and version, bad options, nothing found, nothing readable, an
# output that cannot be written, keep-going past an unreadable source,
# sources that are not regular files (skipped, never opened blocking),
# several copy directories in order, patterns, plain progress lines when
# the console is no terminal, and the summary.
#   run_check.sh VANTREL-MAP
set -uo pipefail
map=$1
here=$(cd "$(dirname "$0")" && pwd)
cb=$here/codebase
work=$(mktemp -d "${TMPDIR:-/tmp}/map-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS NAME -- command...: runs it with output in $work/out, $work/err.
expect() {
    local want=$1 name=$2
    shift 3
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" -eq "$want" ] || fail "$name: exit status $got, expected $want; stderr: $(head -c 300 "$work/err")"
}
contains() {  # FILE TEXT NAME
    grep -qF -- "$2" "$1" || fail "$3: '$2' not in $(basename "$1"): $(head -c 300 "$1")"
}

expect 0 "--help" -- "$map" --help
contains "$work/out" "--copy-dir" "--help"
contains "$work/out" "--jobs" "--help"
expect 0 "--version" -- "$map" --version
contains "$work/out" "vantrel-map 1." "--version"
expect 2 "unknown option" -- "$map" --no-such-option "$cb/SRC"
expect 2 "bad dialect" -- "$map" -T cobol85 "$cb/SRC"
contains "$work/err" "dialect" "bad dialect"
expect 2 "bad jobs" -- "$map" -j 0 "$cb/SRC"
expect 2 "no source named" -- "$map"

mkdir -p "$work/empty"
expect 1 "nothing found" -- "$map" -o "$work/o1" "$work/empty"
contains "$work/err" "no source found" "nothing found"
[ ! -e "$work/o1" ] || fail "nothing found: an output was written"
expect 1 "nothing readable" -- "$map" -o "$work/o2" "$work/missing1.CBL" "$work/missing2.CBL"
contains "$work/err" "no source could be read" "nothing readable"
contains "$work/err" "missing1.CBL" "nothing readable"

touch "$work/a-file"
expect 3 "output is a file" -- "$map" -o "$work/a-file" "$cb/SRC/SUB01.CBL"
contains "$work/err" "cannot" "output is a file"
expect 3 "json cannot be written" -- "$map" -o "$work/o3" --json "$work/a-file/map.json" "$cb/SRC/SUB01.CBL"
# A device that is full: the failure is found when map.json is written, by
# whichever thread writes; the message comes after the progress lines,
# also when both streams go to one file.
if [ -w /dev/full ]; then
    "$map" -j 3 -o "$work/o4" --json /dev/full "$cb/SRC" >"$work/both" 2>&1
    got=$?
    [ "$got" -eq 3 ] || fail "map.json on a full device: exit status $got, expected 3"
    [ "$(tail -n 1 "$work/both")" = "vantrel-map: cannot write /dev/full: No space left on device" ] ||
        fail "map.json on a full device: the last line is not the message: $(tail -n 3 "$work/both")"
    [ "$(grep -c '^\[' "$work/both")" -eq 6 ] || fail "map.json on a full device: not six whole progress lines"
fi

# A folder that vantrel-map did not make (here a folder where a page would
# go, beside the pages) is refused with status 3 and left as it was.
"$map" -o "$work/o5" "$cb/SRC/SUB01.CBL" >/dev/null 2>&1 || fail "a map of SUB01 alone"
page=$(cd "$work/o5" && ls prog-*.html | head -n 1)
rm -rf "$work/o5" && mkdir -p "$work/o5/$page"
expect 3 "a folder not made by the map" -- "$map" -j 2 -o "$work/o5" "$cb/SRC/SUB01.CBL"
contains "$work/err" "will not replace $work/o5: a folder that vantrel-map did not make" "a folder not made by the map"
[ "$(cd "$work/o5" && find . | sort | tr '\n' ' ')" = ". ./$page " ] || fail "a folder not made by the map: it changed"

# Keep going: an unreadable source is reported and skipped; the rest is mapped.
expect 0 "keep going" -- "$map" -C "$cb/COPYLIB1" -C "$cb/COPYLIB2" -o "$work/site" -j 3 \
    "$cb/SRC" "$work/gone.CBL"
contains "$work/err" "skipped $work/gone.CBL" "keep going"
contains "$work/out" "programs read: 6, skipped: 1" "keep going"
contains "$work/out" "copy members used: 2, missing: 2" "keep going"
contains "$work/out" "  NAIMEMBER (2 programs)" "keep going"
contains "$work/out" "unresolved CALL targets: 2" "keep going"
contains "$work/out" "ambiguous CALL targets: 0" "keep going"
contains "$work/out" "site: $work/site/index.html" "keep going"
contains "$work/out" "[7/7] " "plain progress lines"
grep -q $'\r' "$work/out" && fail "plain progress lines: a carriage return on a console that is no terminal"
[ -f "$work/site/map.json" ] || fail "keep going: no map.json"
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIPPED (this part): reading map.json needs python3, and python3 is not on PATH"
else
python3 - "$work/site/map.json" "$cb" <<'PY' || fail "map.json of the test code base"
import json, sys
m = json.load(open(sys.argv[1]))
cb = sys.argv[2]
by_id = {p.get("program_name"): p for p in m["programs"]}
gone = [p for p in m["programs"] if p["status"] == "unreadable"]
assert len(gone) == 1 and gone[0]["source"].endswith("gone.CBL"), gone
u = by_id["URIAGE01"]
# The first copy directory wins; the second holds what the first lacks.
files = {p["member"]: p.get("file") for p in u["parts"]}
assert files["TOKUI"] == cb + "/COPYLIB1/TOKUI.CPY", files
assert files["SHOHIN"] == cb + "/COPYLIB2/shohin.cpy", files
assert files["NAIMEMBER"] is None, files
assert [p["title"] for p in u["parts"]][:2] == ["[得意先マスタ　レコード定義]", "[商品マスタ]"], u["parts"]
assert [d["name"] for d in u["data_sections"]] == ["WORKING-STORAGE", "LINKAGE"]
sub01 = m["programs"].index(by_id["SUB01"])
assert m["programs"].index(u) in by_id["SUB01"]["callers"]
assert sorted(c["target"] for c in m["calls"] if c["to"] is None) == ["PRTOUT", "javascript:alert(1)"]
assert all(c["to"] == sub01 for c in m["calls"] if c["target"] == "SUB01")
assert len({p["page"] for p in m["programs"] if p["status"] == "read"}) == 6  # KYOTSU and Kyotsu apart
PY
fi

# CALL targets that several programs match equally well: two PROGRAM-IDs
# DUP (exact), CASEPROG and caseprog (exact beats case-blind; Caseprog
# matches both only case-blind). The summary counts them, map.json holds
# the candidates, the caller's page links them.
mkdir -p "$work/amb/A" "$work/amb/B"
source_of() {  # FILE PROGRAM-ID CALLED...
    local file=$1 id=$2 n=3
    shift 2
    {
        printf '%s\r\n' "000100 IDENTIFICATION DIVISION." "000200 PROGRAM-ID. $id." "000300 PROCEDURE DIVISION." \
            "000400 MAIN-PROC SECTION."
        for callee in "$@"; do
            printf '%s\r\n' "000${n}00     CALL '$callee'."
            n=$((n + 2))
        done
        printf '%s\r\n' "000990     STOP RUN."
    } >"$file"
}
source_of "$work/amb/MAIN.CBL" MAIN DUP CASEPROG Caseprog
source_of "$work/amb/A/DUP1.CBL" DUP
source_of "$work/amb/B/DUP2.CBL" DUP
source_of "$work/amb/CASE1.CBL" caseprog
source_of "$work/amb/CASE2.CBL" CASEPROG
expect 0 "ambiguous targets" -- "$map" -j 2 -o "$work/amb-site" "$work/amb/MAIN.CBL" "$work/amb/A/DUP1.CBL" \
    "$work/amb/B/DUP2.CBL" "$work/amb/CASE1.CBL" "$work/amb/CASE2.CBL"
contains "$work/out" "unresolved CALL targets: 0" "ambiguous targets"
contains "$work/out" "ambiguous CALL targets: 2" "ambiguous targets"
if command -v python3 >/dev/null 2>&1; then
python3 - "$work/amb-site" <<'PY' || fail "ambiguous targets in map.json and on the caller's page"
import json, sys
site = sys.argv[1]
m = json.load(open(site + "/map.json"))
calls = {c["target"]: c for c in m["calls"]}
assert calls["DUP"]["resolved_by"] == "ambiguous" and calls["DUP"]["to"] is None, calls["DUP"]
assert calls["DUP"]["candidates"] == [1, 2], calls["DUP"]
assert calls["CASEPROG"]["resolved_by"] == "program-id" and calls["CASEPROG"]["to"] == 4, calls["CASEPROG"]
assert "candidates" not in calls["CASEPROG"]
assert calls["Caseprog"]["resolved_by"] == "ambiguous" and calls["Caseprog"]["candidates"] == [3, 4], calls["Caseprog"]
assert m["programs"][4]["callers"] == [0] and m["programs"][1]["callers"] == [], m["programs"]
pages = [p["page"] for p in m["programs"]]
caller = open(site + "/" + pages[0], encoding="utf-8").read()
for k, want in ((1, 2), (3, 4)):
    links = 'ambiguous: <a href="%s">%s</a>, <a href="%s">%s</a></span>' % (
        pages[k], m["programs"][k]["program_name"], pages[want], m["programs"][want]["program_name"])
    assert links in caller, links
    assert "calls <span" in open(site + "/" + pages[k], encoding="utf-8").read(), pages[k]
assert 'class="call" href="%s"' % pages[4] in caller  # CASEPROG itself
PY
fi

# Patterns: only the names asked for.
expect 0 "pattern" -- "$map" -p 'SUB*' -o "$work/p" "$cb/SRC"
contains "$work/out" "programs read: 2, skipped: 0" "pattern"
expect 0 "two patterns" -- "$map" -p 'SUB01.*' -p '*.txt' -o "$work/p2" "$cb/SRC"
contains "$work/out" "programs read: 2, skipped: 0" "two patterns"

# The dialect reaches the record.
expect 0 "dialect" -- "$map" -T hit -o "$work/d" "$cb/SRC/SUB01.CBL"
grep -Eq '"dialect": ?"hit"' "$work/d/map.json" || fail "dialect: not in map.json"

# The same bytes for any number of jobs: 200 programs (more than one run of
# pages, of map.json's programs and of the search's data blocks), each
# calling the next and copying a member, mapped with one job and with 8.
mkdir -p "$work/jobs-src"
for ((i = 0; i < 200; i++)); do
    n=$(printf '%03d' "$i")
    printf '%s\r\n' "000100 IDENTIFICATION DIVISION." "000200 PROGRAM-ID. JOB$n." "000300 DATA DIVISION." \
        "000400 WORKING-STORAGE SECTION." "000500     COPY TOKUI." "000600 PROCEDURE DIVISION." \
        "000700 MAIN-PROC SECTION." "000800     PERFORM S-$n." "000900     CALL 'JOB$(printf '%03d' $(((i + 1) % 200)))'." \
        "001000 S-$n SECTION." "001100     EXIT." >"$work/jobs-src/JOB$n.CBL"
done
expect 0 "one job" -- "$map" -j 1 -C "$cb/COPYLIB1" -o "$work/jobs1" "$work/jobs-src"
expect 0 "eight jobs" -- "$map" -j 8 -C "$cb/COPYLIB1" -o "$work/jobs8" "$work/jobs-src"
diff -r "$work/jobs1" "$work/jobs8" >"$work/jobs.diff" || fail "one job and eight jobs differ: $(head -c 300 "$work/jobs.diff")"

# Sources that are not regular files, or whose name vantrel reads with a
# "/" for its "\", are skipped with the reason, never opened (a FIFO or a
# device opened blocking would hang the run: timeout makes that a
# failure); the rest is mapped, map.json holds them as unreadable, and no
# process is left behind.
mkdir -p "$work/odd"
mkfifo "$work/odd/FIFO.CBL"
ln -s "$work/odd/FIFO.CBL" "$work/odd/TOFIFO.CBL"
cp "$cb/SRC/SUB01.CBL" "$work/odd/A\\B.CBL"
odd_names=() odd_reasons=()
while IFS='|' read -r name reason; do
    odd_names+=("$name") odd_reasons+=("$reason")
done <<EOF
$work/odd/FIFO.CBL|not a regular file
/dev/zero|not a regular file
$work/odd/TOFIFO.CBL|not a regular file
$work/odd/A\\B.CBL|a name with "\\" is read by vantrel as "/"
EOF
for jobs in 1 4; do
    expect 0 "odd sources, -j $jobs" -- timeout 60 "$map" -j "$jobs" -o "$work/odd-site-$jobs" "${odd_names[@]}" "$cb/SRC/SUB01.CBL"
    contains "$work/out" "programs read: 1, skipped: 4" "odd sources, -j $jobs"
    for k in "${!odd_names[@]}"; do
        contains "$work/err" "vantrel-map: skipped ${odd_names[k]}: ${odd_reasons[k]}" "odd sources, -j $jobs"
    done
    pgrep -f "odd-site-$jobs" >/dev/null && fail "odd sources, -j $jobs: a process was left behind"
    if command -v python3 >/dev/null 2>&1; then
        python3 - "$work/odd-site-$jobs/map.json" "${odd_names[@]}" "${odd_reasons[@]}" <<'PY' || fail "odd sources, -j $jobs: map.json"
import json, sys
m = json.load(open(sys.argv[1]))
n = (len(sys.argv) - 2) // 2
want = list(zip(sys.argv[2:2 + n], sys.argv[2 + n:]))
got = [(p["source"], p.get("error")) for p in m["programs"] if p["status"] == "unreadable"]
assert got == want, got
PY
    fi
done
if [ "$failures" -eq 0 ]; then echo "run_check: passed"; else echo "run_check: $failures failures"; exit 1; fi
