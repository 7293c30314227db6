#!/usr/bin/env python3
"""The map's data agrees with vantrel's documents: over every folder of a
corpus that holds programs (*.CBL; the folder is the copy library), in the
three dialects, each program is run through vantrel on its own (-C<folder>/,
-T..., -O<docs>/) and the folder through vantrel-map with the same copy
library and dialect; then for each program the parts list (member and
title), the DATA DIVISION's sections, the module tree's lines, the unused
chapter's lines and the three counts of map.json must give exactly the bytes
of vantrel's document and console. In the default dialect vantrel runs once
more with -M, whose table dumps must list map.json's PERFORM/CALL entries
and sections (descriptions tidied) in table order. A program that stops on
a full table is compared up to the stop (its parts and data sections), and
the map must name the table vantrel names. The core's record of each
source is the "core" object of the source's first program in map.json.

    corpus_agreement.py VANTREL VANTREL-MAP CORPUS WORK   (exit 77: no corpus)

VANTREL_CORPUS, when set, names the corpus instead of CORPUS.
"""
import glob
import json
import os
import re
import shutil
import subprocess
import sys

vantrel, vantrel_map, corpus, work = sys.argv[1:5]
corpus = os.environ.get("VANTREL_CORPUS") or corpus
if not os.path.isdir(corpus):
    print("corpus agreement: no corpus at %s (set VANTREL_CORPUS to its folder); SKIPPED" % corpus)
    sys.exit(77)

DIALECTS = {"default": [], "ibm": ["-TI"], "hit": ["-TH"]}
TREE_HEADING = "\n\n--<< モジュール・ツリー>>-------------------------------\n".encode("cp932")
UNUSED_HEADING = "--<< 未使用ＳＥＣＴＩＯＮ >>--------------------------------\n".encode("cp932")
COUNT = re.compile(rb"\((\d+) lines\)")
FULL_TABLE = re.compile(rb"\( (PERFORM|SECTION) TABLE OVER \)")
failures = []


def raw(obj, key):
    """The CP932 bytes of a map.json text: its _hex when it has one."""
    if key + "_hex" in obj:
        return bytes.fromhex(obj[key + "_hex"])
    return obj.get(key, "").encode("cp932")


def tree_lines(lines):
    out = []
    for line in lines:
        text = b" " * line["depth"] + raw(line, "name")
        if "desc" in line:
            text += b"     (" + raw(line, "desc") + b")"
        out.append(text)
    return out


def document_parts(doc):
    """Parts lines and data sections of a document, and where the tree begins."""
    head, _, rest = doc.partition(TREE_HEADING.replace(b"\n", b"\r\n"))
    parts, data, in_data = [], [], False
    for line in head.split(b"\r\n"):
        if line == b" DATA-DIVISION":
            in_data = True
        elif line == b" PROCEDURE-DIVISION":
            in_data = False
        m = re.match(rb"^      \[(.*?) *\]          \| (.*)$", line, re.S)
        if m:
            parts.append((m.group(1), m.group(2)))
        elif in_data and line.startswith(b"  ") and line.endswith(b"-SECTION"):
            data.append(line[2:-len(b"-SECTION")])
    return parts, data, rest


def compare(name, want, got):
    if want != got:
        for i, (w, g) in enumerate(zip(want, got)):
            if w != g:
                failures.append("%s: line %d: document %r, map %r" % (name, i, w, g))
                return
        failures.append("%s: document has %d lines, map %d" % (name, len(want), len(got)))


shutil.rmtree(work, ignore_errors=True)
checked = 0
for folder in sorted(d for d in glob.glob(os.path.join(corpus, "**/"), recursive=True)
                     if glob.glob(os.path.join(d, "*.CBL"))):
    sources = sorted(glob.glob(os.path.join(folder, "*.CBL")))
    for dialect, flags in DIALECTS.items():
        out = os.path.join(work, os.path.basename(folder.rstrip("/")), dialect)
        docs = os.path.join(out, "docs")
        os.makedirs(docs)
        console = {}
        for source in sources:
            run = subprocess.run([vantrel, "-C" + folder] + flags + ["-O" + docs + "/", source],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            full = FULL_TABLE.search(run.stderr)
            console[source] = (run.returncode, COUNT.findall(run.stdout),
                               full.group(1).decode().lower() if full else None)
            if dialect == "default":
                os.makedirs(docs + "-M", exist_ok=True)
                subprocess.run([vantrel, "-C" + folder, "-M", "-O" + docs + "-M/", source],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        site = os.path.join(out, "site")
        subprocess.run([vantrel_map, "-C", folder, "-T", dialect, "-o", site, "-p", "*.CBL", "-j", "4", folder],
                       stdout=subprocess.DEVNULL, check=True)
        with open(os.path.join(site, "map.json"), encoding="utf-8") as f:
            # The core's record of each source rides on its first program.
            programs = {p["source"]: p["core"] for p in json.load(f)["programs"] if "core" in p}
        for source in sources:
            name = "%s [%s]" % (source, dialect)
            p = programs.get(source) or programs.get(os.path.normpath(source))
            if p is None:
                failures.append(name + ": not in map.json")
                continue
            status, counts, full_table = console[source]
            base = os.path.basename(source).split(".")[0]
            with open(os.path.join(docs, base + ".TXT"), "rb") as f:
                doc = f.read()
            parts, data, rest = document_parts(doc)
            compare(name + " parts", parts, [(raw(x, "member"), raw(x, "title")) for x in p["parts"]])
            compare(name + " data sections", data, [raw(x, "name") for x in p["data_sections"]])
            if status == 255:
                if p["status"] != "stopped" or p.get("table_overflow") != full_table:
                    failures.append("%s: vantrel stopped on a full %s table, the map says %s %s"
                                    % (name, full_table, p["status"], p.get("table_overflow")))
                continue
            if status != 0 or p["status"] != "read":
                failures.append("%s: vantrel status %d, map status %s" % (name, status, p["status"]))
                continue
            # The chapters after the parts list, byte for byte: the tree's
            # lines (a tree drawn in parts has a blank line before each part
            # and after the last), then the unused chapter when it has lines.
            trees = {}
            for line in p["module_tree"]:
                trees.setdefault(line["tree"], []).append(line)
            want = b"".join(l + b"\r\n" for l in tree_lines(trees.get(0, [])))
            for k in sorted(trees)[1:]:
                want += b"\r\n" + b"".join(l + b"\r\n" for l in tree_lines(trees[k]))
            if len(trees) > 1:
                want += b"\r\n"
            unused = tree_lines(p["unused"]["trees"]) + [
                raw(s, "name") + b"      (" + raw(s, "desc") + b")" for s in p["unused"]["sections"]]
            if unused:
                want += b"\r\n\r\n\r\n" + UNUSED_HEADING.replace(b"\n", b"\r\n")
                want += b"".join(l + b"\r\n" for l in unused)
            compare(name + " chapters", rest.split(b"\r\n"), want.split(b"\r\n"))
            got_counts = [str(p["counts"][k]).encode() for k in ("parts", "module_tree", "unused")]
            compare(name + " counts", counts, got_counts)
            if dialect == "default":
                with open(os.path.join(docs + "-M", base + ".TXT"), "rb") as f:
                    dumps = [l for l in f.read().split(b"\r\n") if l.startswith((b"?***(", b"?==("))]
                want = [b"?***(%3d)**'%s','%s',0" % (i, raw(e, "caller"), raw(e, "callee"))
                        for i, e in enumerate(p["entries"])]
                want += [b"?==(%3d)=='%s','%s'" % (k, raw(x, "name"), raw(x, "desc"))
                         for k, x in enumerate(p["sections"])]
                compare(name + " table dumps", dumps, want)
            checked += 1

print("corpus agreement: %d program runs agree, %d disagreements" % (checked, len(failures)))
for f in failures[:40]:
    print("FAIL: " + f)
sys.exit(1 if failures else 0)
