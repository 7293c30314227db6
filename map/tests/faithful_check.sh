#!/usr/bin/env bash
# The faithful reading through vantrel-map on a small code base
# (map/tests/faithful): a source with three programs (one contained), a
# lower-case COPY, a COPY through a member, COPY OF a library, a missing
# member, a literal that reads like a COPY, PERFORM THRU, GO TO, literal
# and identifier CALLs (one of no known value: an unresolved dynamic edge)
# and an ENTRY. map.json's faithful facts must be
# exactly faithful/expected.json, the same for any number of jobs, and the
# pages must list them.
#   faithful_check.sh VANTREL-MAP PYTHON
set -uo pipefail
map=$1
python=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/map-faithful-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cd "$here/faithful" || exit 1
for jobs in 1 3; do
    "$map" -j $jobs -C COPYLIB -C SHOP -o "$work/site$jobs" SRC >"$work/out$jobs" 2>"$work/err$jobs"
    status=$?
    [ "$status" -eq 0 ] || fail "-j $jobs: exit status $status: $(head -c 300 "$work/err$jobs")"
done
cmp -s "$work/site1/map.json" "$work/site3/map.json" || fail "map.json differs between -j 1 and -j 3"
grep -qF "copy members used: 3, missing: 1" "$work/out1" || fail "summary: $(cat "$work/out1")"

"$python" - "$work/site1/map.json" >"$work/facts.json" <<'PY' || fail "the facts could not be taken from map.json"
import json, sys
m = json.load(open(sys.argv[1], encoding="utf-8"))
files = []
def line(l):
    return "%s:%d" % (files[l["file"]]["name"], l["line"])
out = {"version": m["version"], "programs": [], "calls": [], "copy_members": [], "missing_members": []}
for p in m["programs"]:
    files = p.get("files", [])
    out["programs"].append({
        "name": p["program_name"], "source": p["source"], "parent": p["parent"], "depth": p["depth"],
        "lines": [line(p["first"]), line(p["last"])],
        "flags": [k for k in ("common", "initial", "recursive") if p[k]],
        "procedures": ["%s %s %s %s" % (h["kind"], h["name"], line(h["line"]), h["desc"]) for h in p["procedures"]],
        "performs": ["%s>%s%s %s %s" % (s["from"], s["target"], ".." + s["thru"] if "thru" in s else "", s["form"],
                                        line(s["line"])) for s in p["performs"]],
        "go_tos": ["%s>%s %s" % (s["from"], ",".join(s["targets"]), line(s["line"])) for s in p["go_tos"]],
        "calls": ["%s>%s %s %s" % (s["from"], s["target"], s["kind"], line(s["line"])) for s in p["calls"]],
        "entries": ["%s %s" % (s["name"], line(s["line"])) for s in p["entries"]],
        "copies": ["%s%s depth %d %s %s %s" % (s["member"], " OF " + s["library"] if s["library"] else "", s["depth"],
                                               line(s["line"]), s["outcome"], s.get("file", "")) for s in p["copies"]],
        "diagnostics": ["%s %s %s" % (d["kind"], line(d["line"]), d["text"]) for d in p["diagnostics"]],
        "performed_from": ["%s<%s %s %s%s" % (r["procedure"], r["from"], r["how"], line(r["line"]),
                                             " " + "..".join(r["range"]) if "range" in r else "")
                           for r in p["performed_from"]],
        "module_tree": ["%s%s" % (" " * t["depth"], t["name"]) for t in p["module_tree"]],
        "core": "core" in p,  # the test build's only
    })
for c in m["calls"]:
    out["calls"].append("%d>%s %s %s %s" % (c["from"], c["target"], c["kind"], c["resolved_by"], c["to"]))
for k in ("copy_members", "missing_members"):
    for u in m[k]:
        out[k].append({"name": u["name"], "file": u.get("file", ""), "title": u.get("title", ""),
                       "programs": u["programs"],
                       "users": ["%d depth %d line %d %s" % (x["program"], x["depth"], x["line"], x.get("via", ""))
                                 for x in u["users"]]})
json.dump(out, sys.stdout, ensure_ascii=False, indent=1, sort_keys=True)
sys.stdout.write("\n")
PY
if ! cmp -s "$work/facts.json" "$here/faithful/expected.json"; then
    fail "map.json's faithful facts differ from faithful/expected.json:"
    diff "$here/faithful/expected.json" "$work/facts.json" | head -40
fi

# The pages list the same facts.
outer=$(ls "$work"/site1/prog-outer-*.html)
fields=$(ls "$work"/site1/member-fields-*.html)
line_link='<a class="line" href="src-[a-z0-9_-]+[.]html#L'
grep -qE 'data-line="12" data-how="perform">PERFORM from <a class="name" href="#proc-0">MAIN-PROC</a>, '"$line_link"'12">line 12</a> [(]INIT-PROC THRU END-PROC[)]</li>' "$outer" ||
    fail "OUTER's page: the THRU range does not reach END-PROC"
grep -qE 'data-how="go-to">GO TO from <a class="name" href="#proc-1">INIT-PROC</a>, '"$line_link"'18">line 18</a></li>' "$outer" ||
    fail "OUTER's page: no GO TO"
grep -qE '<tr id="proc-0"><td class="name">MAIN-PROC</td><td>section</td><td>'"$line_link"'11">line 11</a></td>' "$outer" ||
    fail "OUTER's page: MAIN-PROC's row is not its anchor with its line"
grep -qE '<span class="mark">missing-member</span> <a class="line" href="src-batch-[0-9a-f]+\.html#L9">line 9</a>: NOWHERE' "$outer" ||
    fail "OUTER's page: no diagnostic"
grep -qF '<dt>Contains</dt>' "$outer" || fail "OUTER's page: the contained program is not listed"
grep -qE 'through COPYLIB/RECS.CPY <a class="line" href="src-recs-[0-9a-f]+\.html#L3">line 3</a> \(depth 2\)' "$fields" ||
    fail "FIELDS's page: not copied through RECS"
inner=$(ls "$work"/site1/prog-inner-*.html)
grep -qF '<dt>Attributes</dt><dd>COMMON</dd><dt>Contained in</dt>' "$inner" || fail "INNER's page: no container"

# --debug-lines: a D line is code with it, a comment without.
mkdir -p "$work/dbg"
printf '%s\r\n' "000100 IDENTIFICATION DIVISION." "000200 PROGRAM-ID. DBG." "000300 PROCEDURE DIVISION." \
    "000400 MAIN-PROC SECTION." "000500D    PERFORM TRACE-PROC." "000600     STOP RUN." "000700 TRACE-PROC SECTION." \
    "000800     EXIT." >"$work/dbg/DBG.CBL"
for flag in "" --debug-lines; do
    "$map" $flag -o "$work/dbg-site$flag" "$work/dbg" >/dev/null 2>&1 || fail "$flag: the run failed"
    got=$("$python" -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["programs"][0]["performs"]))' \
        "$work/dbg-site$flag/map.json")
    want=0
    [ -n "$flag" ] && want=1
    [ "$got" = "$want" ] || fail "debugging line${flag:+ with $flag}: $got PERFORMs, expected $want"
done

[ "$failures" -eq 0 ] && echo "faithful_check: map.json and the pages hold the faithful facts"
[ "$failures" -eq 0 ]
