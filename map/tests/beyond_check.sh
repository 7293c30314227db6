#!/usr/bin/env bash
# What the faithful reading finds beyond statements, through vantrel-map on
# a small code base (map/tests/beyond): a CICS program that LINKs a literal,
# XCTLs through an identifier with a VALUE and CALLs an identifier with no
# known value; a program with EXEC SQL (a cursor, FETCH, INSERT, UPDATE of
# a schema's table, a table whose name holds markup) and INCLUDE SQLCA; a
# program with files (one ASSIGNed to a name holding markup); a program
# whose file's ASSIGN literal and SQL table's delimited name hold
# "</script>", markup, quotes, a control byte and CP932 text; a source that
# turns to free format. map.json's facts must be exactly
# beyond/expected.json, and the pages must show them, the hostile names as
# text. --format free reads a free source with no directive.
#   beyond_check.sh VANTREL-MAP PYTHON
set -uo pipefail
map=$1
python=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/map-beyond-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cd "$here/beyond" || exit 1
"$map" -j 2 -o "$work/site" SRC >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(head -c 300 "$work/err")"
for line in "copy members used: 0, missing: 0" "dynamic CALLs resolved: 1, unresolved: 1" \
    "CICS LINKs: 1, XCTLs: 1" "SQL tables: 3, files: 3"; do
    grep -qxF "$line" "$work/out" || fail "summary: no \"$line\" in: $(cat "$work/out")"
done

"$python" - "$work/site/map.json" >"$work/facts.json" <<'PY' || fail "the facts could not be taken from map.json"
import json, sys
m = json.load(open(sys.argv[1], encoding="utf-8"))
files = []
def line(l):
    return "%s:%d" % (files[l["file"]]["name"], l["line"])
out = {"version": m["version"], "programs": [], "calls": [], "sql_tables": [], "files": []}
for p in m["programs"]:
    files = p.get("files", [])
    out["programs"].append({
        "name": p["program_name"],
        "calls": ["%s %s %s %s [%s]" % (s["via"], s["kind"], s["target"], line(s["line"]),
                                        " ".join("%s@%s" % (k["name"], line(k["line"])) for k in s.get("candidates", [])))
                  for s in p["calls"]],
        "cancels": ["%s %s %s" % (s["kind"], s["target"], line(s["line"])) for s in p["cancels"]],
        "cics": ["%s %s%s %s %s" % (s["kind"], s["name"], "" if s["literal"] else "?",
                                    s.get("mapset", "") + ("" if s.get("mapset_literal", True) else "?"),
                                    line(s["line"])) for s in p["cics"]],
        "sql_tables": ["%s %s.%s %s %s" % (s["kind"], s["schema"], s["table"], s.get("cursor", ""), line(s["line"]))
                       for s in p["sql_tables"]],
        "selected_files": ["%s %s%s fd %s %s %s" % (s["name"], s["assign"], "" if s["assign_literal"] else "?",
                                                     line(s["fd"]) if "fd" in s else "-", line(s["line"]),
                                                     ",".join(s["records"])) for s in p["selected_files"]],
        "file_uses": ["%s %s %s %s %s" % (s["verb"], s.get("mode", ""), s["file"], s.get("record", ""), line(s["line"]))
                      for s in p["file_uses"]],
        "copies": ["%s %s" % (s["member"], s["outcome"]) for s in p["copies"]],
        "parts": [s["member"] for s in p["parts"]],
        "callers": p["callers"],
    })
for c in m["calls"]:
    out["calls"].append("%d>%s %s %s %s %s" % (c["from"], c["target"], c["kind"], c.get("identifier", "-"),
                                                c["resolved_by"], c["to"]))
for t in m["sql_tables"]:
    out["sql_tables"].append({"name": "%s.%s" % (t["schema"], t["table"]),
                              "users": ["%d %s" % (u["program"], ",".join(u["kinds"])) for u in t["users"]]})
for f in m["files"]:
    out["files"].append({"assign": f["assign"], "literal": f["literal"],
                         "users": ["%d %s %s read %d write %d rewrite %d delete %d" % (
                             u["program"], u["select"], ",".join(u["modes"]), u["reads"], u["writes"], u["rewrites"],
                             u["deletes"]) for u in f["users"]]})
json.dump(out, sys.stdout, ensure_ascii=False, indent=1, sort_keys=True)
sys.stdout.write("\n")
PY
if ! cmp -s "$work/facts.json" "$here/beyond/expected.json"; then
    fail "map.json's facts differ from beyond/expected.json:"
    diff "$here/beyond/expected.json" "$work/facts.json" | head -40
fi
[ -n "${BEYOND_KEEP:-}" ] && cp "$work/facts.json" "$BEYOND_KEEP"

# map.json against its schema (skipped, 77, without python3-jsonschema).
"$python" "$here/schema_check.py" "$work/site" "$here/../schema/map.schema.json" >"$work/schema" 2>&1
status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || fail "the schema: $(head -c 600 "$work/schema")"

# The pages: a page per table and per file, linked from the programs'
# pages and from the list; the hostile names as text.
site=$work/site
page() { ls "$site"/$1 2>/dev/null | head -1; }
orders=$(page 'table-shop_orders-*.html')
hostile_table=$(page 'table-a_b___c-*.html')
infile=$(page 'file-infile-*.html')
outfile=$(page 'file-out____x_dat-*.html')
for p in "$orders" "$hostile_table" "$infile" "$outfile"; do
    [ -n "$p" ] && [ -f "$p" ] || fail "a table's or file's page is missing: $(ls "$site" | tr '\n' ' ')"
done
sqlpgm=$(page 'prog-sqlpgm-*.html')
filepgm=$(page 'prog-filepgm-*.html')
online=$(page 'prog-online-*.html')
[ -n "$orders" ] && grep -qE "<a href=\"$(basename "$orders")\">SHOP.ORDERS</a></td><td>cursor</td><td>C1</td><td><a class=\"line\" href=\"src-sqlpgm-[0-9a-f]+\\.html#L6\">line 6</a></td>" "$sqlpgm" ||
    fail "SQLPGM's page: no cursor row linking SHOP.ORDERS"
grep -qF "<h1>SQL table a&lt;b&gt;&amp;&#39;c</h1>" "$hostile_table" || fail "the hostile table's page: no name as text"
grep -qF ">a&lt;b&gt;&amp;&#39;c</a></td><td>delete</td>" "$sqlpgm" || fail "SQLPGM's page: the hostile table is not text"
grep -q 'a<b>' "$sqlpgm" "$hostile_table" "$site/tables-files.html" && fail "a table's name is markup"
grep -q 'out<&>' "$filepgm" "$outfile" "$site/tables-files.html" && fail "a file's name is markup"
grep -qF '<h1>File out&lt;&amp;&gt;&quot;x.dat</h1>' "$outfile" || fail "the file's page: no name as text"
[ -n "$orders" ] && grep -qF "$(basename "$sqlpgm")\">SQLPGM</a></td><td>cursor, fetch, insert, update</td>" "$orders" ||
    fail "SHOP.ORDERS's page: SQLPGM's statements"
grep -qF '>FILEPGM</a></td><td>IN-FILE</td><td>input</td><td>2</td><td>0</td><td>0</td><td>0</td>' "$infile" ||
    fail "INFILE's page: FILEPGM's use"
grep -qF '<td>OUT-FILE</td><td><a href="' "$filepgm" || fail "FILEPGM's page: no file row"
grep -qE '<tr><td>send-map</td><td>ONLMAP</td><td>ONLSET</td><td><a class="line" href="src-online-[0-9a-f]+\.html#L9">line 9</a></td></tr>' "$online" ||
    fail "ONLINE's page: no SEND MAP"
grep -qF '<td>cics-xctl</td><td>WS-NEXT</td>' "$site/call-graph.html" || fail "the CALL graph: no XCTL row"
grep -qF '<td>unresolved-dynamic</td><td>WS-LOST</td>' "$site/call-graph.html" ||
    fail "the CALL graph: no unresolved dynamic row"
grep -qF 'bold blue, CICS LINK' "$site/call-graph.html" || fail "the CALL graph: no legend"
grep -qF 'stroke-dasharray' "$site/call-graph.html" ||
    fail "the CALL graph: no dashed edge"
for p in "$orders" "$hostile_table" "$infile" "$outfile"; do
    grep -qF "href=\"$(basename "$p")\"" "$site/tables-files.html" || fail "tables-files.html: no link to $(basename "$p")"
done

# XHOSTILE's names: in map.json as JSON text of their bytes (the control
# byte escaped, the CP932 character in UTF-8, nothing else changed), on
# the pages escaped; no page opens or closes a script element of a name's.
assign_json=$(printf '"assign":"</script><b>&'"'"'\\u0001\343\201\202.log"')
table_json='"table":"</script><i>&\"x\u0001"'
# Each twice: the program's and the code base's.
[ "$(grep -aoF "$assign_json" "$site/map.json" | wc -l)" -eq 2 ] || fail "map.json: the ASSIGN name's text is not $assign_json"
[ "$(grep -aoF "$table_json" "$site/map.json" | wc -l)" -eq 2 ] || fail "map.json: the table's text is not $table_json"
hostile_file=$(page 'file-__script__b_______log-*.html')
hostile_sql=$(page 'table-__script__i___x_-*.html')
hostile=$(page 'prog-xhostile-*.html')
file_h1=$(printf '<h1>File &lt;/script&gt;&lt;b&gt;&amp;&#39;\001\343\201\202.log</h1>')
table_h1=$(printf '<h1>SQL table &lt;/script&gt;&lt;i&gt;&amp;&quot;x\001</h1>')
[ -n "$hostile_file" ] && grep -qF "$file_h1" "$hostile_file" || fail "the hostile file's page: no $file_h1"
[ -n "$hostile_sql" ] && grep -qF "$table_h1" "$hostile_sql" || fail "the hostile table's page: no $table_h1"
[ -n "$hostile_sql" ] && grep -qF "\">$(printf '&lt;/script&gt;&lt;i&gt;&amp;&quot;x\001')</a></td><td>select</td>" "$hostile" ||
    fail "XHOSTILE's page: the table is not text"
for p in "$site"/*.html; do
    [ "$(grep -o '<script' "$p" | wc -l)" -eq "$(grep -o '</script>' "$p" | wc -l)" ] ||
        fail "$(basename "$p"): script elements opened and closed differ"
done
grep -qaF 'script><b>' "$site"/*.html && fail "a page holds the ASSIGN name as markup"
grep -qaF 'script><i>' "$site"/*.html && fail "a page holds the table's name as markup"

# --format free: a free source with no directive; refused: another value.
"$map" --format free -o "$work/free" FREE >"$work/free-out" 2>&1 || fail "--format free: $(cat "$work/free-out")"
got=$("$python" -c 'import json,sys; p=json.load(open(sys.argv[1]))["programs"][0]; print(p["program_name"], [c["target"] for c in p["calls"]])' \
    "$work/free/map.json" 2>&1)
[ "$got" = "LOGGER ['MENU']" ] || fail "--format free: $got"
"$map" -o "$work/fixed" FREE >/dev/null 2>&1
got=$("$python" -c 'import json,sys; p=json.load(open(sys.argv[1]))["programs"]; print(len(p[0]["calls"]))' "$work/fixed/map.json" 2>&1)
[ "$got" = "0" ] || fail "fixed format read the free source's CALL: $got"
"$map" --format=card -o "$work/card" FREE >"$work/card-out" 2>"$work/card-err"
status=$?
[ "$status" -eq 2 ] || fail "--format=card: status $status"
grep -qxF "vantrel-map: --format: fixed or free" "$work/card-err" || fail "--format=card: $(cat "$work/card-err")"
[ -e "$work/card" ] && fail "--format=card: a site was made"

[ "$failures" -eq 0 ] && echo "beyond_check: map.json and the pages hold the facts beyond statements"
[ "$failures" -eq 0 ]
