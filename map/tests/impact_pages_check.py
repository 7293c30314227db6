#!/usr/bin/python3
"""Each program, member, file and table page of a site shows what
`vantrel-map impact` prints for that thing: the same programs, distances
and paths (each step's edge and program), in the same order.

    impact_pages_check.py VANTREL-MAP SITE
"""
import html
import json
import os
import re
import subprocess
import sys

vantrel_map, site = sys.argv[1], sys.argv[2]
map_file = os.path.join(site, "map.json")
with open(map_file, encoding="utf-8") as f:
    the_map = json.load(f)
failures = []


def page_rows(page):
    with open(os.path.join(site, page), encoding="utf-8") as f:
        text = f.read()
    head = re.search(r'<h2 id="impact">What a change reaches: (\d+) programs?</h2>', text)
    if not head:
        failures.append(page + ": no impact part")
        return None, []
    rows = []
    table = text[head.end():].split("</table>")[0]
    for row in re.findall(r"<tr><td>(.*?)</td></tr>", table):
        cells = row.split("</td><td>")
        steps = [(html.unescape(how), html.unescape(re.sub(r"<[^>]*>", "", link)))
                 for how, link in re.findall(r"-\[(.*?)\]-&gt; (<a [^>]*>.*?</a>)", cells[3])]
        rows.append((html.unescape(re.sub(r"<[^>]*>", "", cells[0])), int(cells[2]), steps))
    return int(head.group(1)), rows


def cli_rows(kind, name, pick):
    out = subprocess.run([vantrel_map, "impact", "--map", map_file, "--kind", kind, "--format", "json", name],
                         capture_output=True, check=False)
    found = [t for n in json.loads(out.stdout)["names"] for t in n["found"] if pick(t)]
    if len(found) != 1:
        failures.append("%s %s: impact found %d such" % (kind, name, len(found)))
        return []
    return [(r["program"], r["distance"], [(s["how"], s["program"]) for s in r["path"]]) for r in found[0]["reached"]]


def compare(what, page, kind, name, pick):
    count, rows = page_rows(page)
    if count is None:
        return
    want = cli_rows(kind, name, pick)
    if count != len(rows):
        failures.append("%s: the count %d is not its %d rows" % (page, count, len(rows)))
    if rows != want:
        failures.append("%s (%s): the page shows %r, impact prints %r" % (page, what, rows, want))


checked = 0
for i, p in enumerate(the_map["programs"]):
    if p.get("status") == "unreadable" or not p.get("program_name"):
        continue
    compare("program " + p["program_name"], p["page"], "program", p["program_name"],
            lambda t, p=p: t["name"] == p["program_name"] and p["source"].endswith(t["source"]))
    checked += 1
for m in the_map["copy_members"]:
    compare("member " + m["name"], m["page"], "member", m["name"],
            lambda t, m=m: t["name"] == m["name"] and not t["missing"])
    checked += 1
for d in the_map.get("files", []):
    compare("file " + d["assign"], d["page"], "file", d["assign"], lambda t, d=d: t["name"] == d["assign"])
    checked += 1
for t in the_map.get("sql_tables", []):
    name = (t["schema"] + "." if t["schema"] else "") + t["table"]
    compare("table " + name, t["page"], "table", name, lambda x, name=name: x["name"] == name)
    checked += 1

for f in failures:
    print("FAIL: " + f)
print("impact pages: %d pages checked, %d failures" % (checked, len(failures)))
sys.exit(1 if failures else 0)
