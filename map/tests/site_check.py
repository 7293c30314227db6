#!/usr/bin/env python3
"""Checks a site that vantrel-map wrote, without a browser:
- links: every href, src and xlink:href of every page names a file of the
  site (and an id of it when it has a fragment; "#id" an id of the page
  itself); a line of a source's page ("src-....html#L12") is checked by
  its form alone while the site writes no source pages; every program of map.json
  that was read has its page, linked to its page of vantrel's document,
  every copy member its page;
- safety: no page holds an element, attribute or script that a name from a
  source made: the only script elements are the site's own, every link
  target is a page file name, and map.json parses.

    site_check.py SITE
"""
import html.parser
import json
import os
import re
import sys

site = sys.argv[1]
failures = []
PAGE = re.compile(r"^([a-z0-9_.-]+(#[A-Za-z0-9_-]+)?|#[A-Za-z0-9_-]+)$")
SOURCE_LINE = re.compile(r"^src-[a-z0-9_-]+\.html#L[1-9][0-9]*$")
OWN_TAGS = {"html", "head", "meta", "title", "link", "body", "nav", "a", "main", "h1", "h2", "h3", "ul", "li",
            "b", "p", "input", "span", "table", "thead", "tbody", "tr", "th", "td", "dl", "dt", "dd", "details",
            "summary", "button", "div", "script", "svg", "g", "polygon", "path", "text", "ellipse", "title",
            "polyline", "defs", "noscript", "pre", "i", "em"}


class page_parser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links, self.ids, self.scripts, self.tags = [], set(), [], set()
        self.in_data, self.data = False, ""

    def handle_data(self, data):
        if self.in_data:
            self.data += data

    def handle_endtag(self, tag):
        self.in_data = False

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        for key in ("href", "src", "xlink:href"):
            if key in a:
                self.links.append(a[key])
        for key in a:
            if key.startswith("on"):
                failures.append("%s: an event attribute %s" % (self.page, key))
        if tag == "script":
            self.scripts.append(a)
            self.in_data = a.get("id") == "programs-data"


pages = {}
for name in sorted(os.listdir(site)):
    if not name.endswith(".html"):
        continue
    with open(os.path.join(site, name), encoding="utf-8") as f:
        text = f.read()
    p = page_parser()
    p.page = name
    p.feed(text)
    pages[name] = p
    strange = p.tags - OWN_TAGS
    if strange:
        failures.append("%s: elements no page writes: %s" % (name, sorted(strange)))
    for s in p.scripts:
        if s.get("src") not in ("assets/map.js", None) or (s.get("src") is None and s.get("type") != "application/json"):
            failures.append("%s: a script element of its own: %r" % (name, s))

# The index's rows are data for its script: their pages are links too.
rows = json.loads(pages["index.html"].data) if "index.html" in pages else []
if len(rows) == 0:
    failures.append("index.html: no rows of programs")
pages["index.html"].links += [r[1] for r in rows if r[1]]

source_pages = any(name.startswith("src-") for name in pages)
for name, p in pages.items():
    for link in p.links:
        if not source_pages and link.startswith("src-"):
            if not SOURCE_LINE.match(link):
                failures.append("%s: a link to a source line of another form: %r" % (name, link))
            continue
        if not PAGE.match(link) and not link.startswith("assets/"):
            failures.append("%s: a link outside the site: %r" % (name, link))
            continue
        target, _, fragment = link.partition("#")
        target = target or name
        if not os.path.isfile(os.path.join(site, target)):
            failures.append("%s: a link to a missing file: %r" % (name, link))
        elif fragment and target in pages and fragment not in pages[target].ids:
            failures.append("%s: a link to a missing id: %r" % (name, link))

with open(os.path.join(site, "map.json"), encoding="utf-8") as f:
    data = json.load(f)
if data.get("format") != "vantrel-map" or data.get("version") != 4:
    failures.append("map.json: not version 4 of the format")
for p in data["programs"]:
    if p["status"] != "unreadable" and p["page"] not in pages:
        failures.append("no page for program %s" % p["source"])
    elif p["status"] != "unreadable" and not any(l.startswith("doc-") for l in pages[p["page"]].links):
        failures.append("no link to vantrel's document on the page of %s" % p["source"])
for m in data["copy_members"]:
    if m["page"] not in pages:
        failures.append("no page for copy member %s" % m["name"])
# Every row of a page of lines has its anchor, numbered from 1 without a gap;
# the facts of the other pages link into them.
sources = [name for name in pages if name.startswith("src-")]
for name in sources:
    rows = sorted(int(i[1:]) for i in pages[name].ids if re.match(r"^L[0-9]+$", i))
    if rows != list(range(1, len(rows) + 1)):
        failures.append("%s: rows not numbered 1 to %d" % (name, len(rows)))
line_links = [l for n, p in pages.items() if not n.startswith("src-") for l in p.links if l.startswith("src-")]
if sources and not line_links:
    failures.append("no page links to a line of a source")
print("site_check: %d pages (%d of lines), %d links (%d to lines)" %
      (len(pages), len(sources), sum(len(p.links) for p in pages.values()), len(line_links)))
for f in failures:
    print("FAIL: " + f)
sys.exit(1 if failures else 0)
