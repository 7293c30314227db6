#!/usr/bin/env python3
"""The faithful reading held to GnuCOBOL, an independent reader of COBOL.

    gnucobol_check.py COBOL-FACTS CORPUS WORK [--jobs N] [--folder NAME]... [--list]

For each source of the corpus (CORPUS/**/*.CBL) that `cobc -fsyntax-only`
accepts in one of the dialects tried (its own default, then ibm, then
cobol85), the reading's facts (cobol-facts) are compared with cobc's:

  programs    the names of the programs, contained ones too, in the order
              of cobc's cross-reference listing (-t -Xref);
  procedures  each program's sections and paragraphs, kind, name and line,
              in order, against the listing's LABEL table;
  text        the tokens after COPY and REPLACE against `cobc -E`, after
              whitespace, the case of words, the separators "," and ";" and
              cobc's #line markers are set aside.

Every difference is either one of the named differences of convention
below (counted, with its reason) or unexplained; the status is 1 when any is
unexplained or no source was compared, 77 (skipped) without cobc or the
corpus, 0 otherwise. WORK holds cobc's outputs of the run.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import time

DIALECTS = [[], ["-std=ibm"], ["-std=cobol85"]]

# Differences of convention: where the two readers differ without either
# being wrong. Each is a name, its reason, the comparison it acts on and a
# function that takes (ours, theirs) and gives them back with that one
# difference set aside, and how many places it set aside. What differs
# after all of them is unexplained.
ALLOWED = []


def allowed(name, what, reason):
    """Registers function(ours, theirs, context) -> (ours, theirs, places);
    context holds the source's folder and our expanded tokens."""
    def register(function):
        ALLOWED.append((name, what, reason, function))
        return function
    return register


COMMENT_ENTRY_PARAGRAPHS = {b"AUTHOR", b"INSTALLATION", b"DATE-WRITTEN", b"DATE-COMPILED", b"SECURITY", b"REMARKS"}


def without_pairs(tokens, first_words, second):
    """tokens without each first word in first_words that second follows,
    and how many pairs went."""
    out = []
    k = 0
    gone = 0
    while k < len(tokens):
        if tokens[k][1] in first_words and k + 1 < len(tokens) and tokens[k + 1][1] == second:
            k += 2
            gone += 1
            continue
        out.append(tokens[k])
        k += 1
    return out, gone


@allowed("comment-entry paragraph headers", "text",
         "cobc's preprocessor drops AUTHOR, INSTALLATION, DATE-WRITTEN, DATE-COMPILED, SECURITY and REMARKS "
         "with their comment entries; the reading drops the entries and keeps each paragraph's word and period")
def comment_entry_headers(ours, theirs, _context):
    ours, gone = without_pairs(ours, COMMENT_ENTRY_PARAGRAPHS, b".")
    theirs, _ = without_pairs(theirs, COMMENT_ENTRY_PARAGRAPHS, b".")
    return ours, theirs, gone


@allowed("cobc's own labels", "procedures",
         "cobc adds labels of its own, named with a '$' that no COBOL word holds (L$0 where NEXT SENTENCE goes)")
def cobc_labels(ours, theirs, _context):
    kept = [h for h in theirs if b"$" not in h[1]]
    return ours, kept, len(theirs) - len(kept)


LISTED_NAME_WIDTH = 28


@allowed("names cut in the listing", "procedures",
         "the listing's LABEL table shows a name's first %d characters; a longer name of ours is compared "
         "by those" % LISTED_NAME_WIDTH)
def cut_names(ours, theirs, _context):
    cut = 0
    mine = []
    for k, h in enumerate(ours):
        if (len(h[1]) > LISTED_NAME_WIDTH and k < len(theirs) and len(theirs[k][1]) == LISTED_NAME_WIDTH
                and h[1].startswith(theirs[k][1]) and h[0] == theirs[k][0] and h[2] == theirs[k][2]):
            h = (h[0], theirs[k][1], h[2])
            cut += 1
        mine.append(h)
    return mine, theirs, cut


def holds_header(folder, file_name, line, name):
    """Whether that line of the file (in folder) begins with name as a
    procedure header."""
    try:
        with open(os.path.join(folder, file_name), "rb") as f:
            lines = f.read().split(b"\n")
    except OSError:
        return False
    if line < 1 or line > len(lines):
        return False
    text = lines[line - 1][7:72].strip().upper()
    return text == name + b"." or text.startswith(name + b". ") or text.startswith(name + b" SECTION")


@allowed("cobc's lines after a replacement across lines", "procedures",
         "cobc numbers the lines after a REPLACE or REPLACING that takes text of several lines as if it had "
         "the lines of its replacement (its listing shows the header on the file's line, its LABEL table a "
         "line or more before); set aside where our line is the file's line of that header")
def lagging_lines(ours, theirs, context):
    lag = 0
    mine = []
    for k, h in enumerate(ours):
        if (k < len(theirs) and h[:2] == theirs[k][:2] and 0 < h[2] - theirs[k][2] <= 8
                and holds_header(context["folder"], context["files"].get(h, ""), h[2], h[1])):
            h = theirs[k]
            lag += 1
        mine.append(h)
    return mine, theirs, lag


def debugging_sections(tokens):
    """The names of the sections our text opens with USE FOR DEBUGGING."""
    names = set()
    for k in range(len(tokens) - 5):
        if (tokens[k + 1] == b"SECTION" and tokens[k + 2] == b"." and tokens[k + 3] == b"USE"
                and tokens[k + 4] == b"FOR" and tokens[k + 5] == b"DEBUGGING"):
            names.add(tokens[k])
    return names


@allowed("debugging sections out of debugging mode", "procedures",
         "a source without WITH DEBUGGING MODE has its USE FOR DEBUGGING sections left out by cobc, as they "
         "are not compiled; the reading reads them as written")
def debugging_declaratives(ours, theirs, context):
    if context["debugging_mode"]:
        return ours, theirs, 0
    names = debugging_sections(context["tokens"])
    mine = []
    inside = False
    for h in ours:
        if h[0] == b"section":
            inside = h[1] in names
        if not inside:
            mine.append(h)
    return mine, theirs, len(ours) - len(mine)


@allowed("NC literals", "text",
         "GnuCOBOL takes NC\"...\" as a national literal; the reading knows the standard prefixes only and "
         "reads the word NC before the literal")
def nc_literals(ours, theirs, _context):
    mine = []
    joined = 0
    k = 0
    while k < len(ours):
        if ours[k][1] == b"NC" and k + 1 < len(ours) and ours[k + 1][1][:1] in (b'"', b"'"):
            mine.append((ours[k][0], b"NC" + ours[k + 1][1]))
            joined += 1
            k += 2
            continue
        mine.append(ours[k])
        k += 1
    return mine, theirs, joined


# --- reading cobc's outputs -------------------------------------------------

PROGRAM_LINE = re.compile(rb"^PROGRAM (\S+)\s*$")
LABEL_LINE = re.compile(rb"^([SPE]) (\S+?) +(\d+) ")
HEADER_LINE = re.compile(rb"^(NAME|LABEL) +DEFINED +REFERENCES")


def fold(word):
    """ASCII letters upper-cased; other bytes as they are (CP932 pairs)."""
    return word.upper() if isinstance(word, bytes) else word


def listing_facts(listing):
    """Programs and their labels from cobc's cross-reference listing:
    [(name, [(kind, name, line)])] in the listing's order. With several
    programs each has its "PROGRAM name" lines; with one there are none,
    and the program is named by the first entry (E) of its LABEL table, as
    cobc spells an entry ("-" written "__")."""
    programs = []
    labels_of = {}
    current = None
    entry = None
    in_labels = False
    for line in listing.split(b"\n"):
        line = line.rstrip(b"\r")
        m = PROGRAM_LINE.match(line)
        if m:
            current = fold(m.group(1))
            if current not in labels_of:
                labels_of[current] = []
                programs.append(current)
            continue
        m = HEADER_LINE.match(line)
        if m:
            in_labels = m.group(1) == b"LABEL"
            continue
        if not in_labels:
            continue
        m = LABEL_LINE.match(line + b" ")
        if not m:
            continue
        if m.group(1) == b"E":
            if entry is None:
                entry = fold(m.group(2))
            continue
        if current is None:
            current = ENTRY_NAMED
            labels_of[current] = []
        kind = b"section" if m.group(1) == b"S" else b"paragraph"
        labels_of[current].append((kind, fold(m.group(2)), int(m.group(3))))
    by_entry = not programs and entry is not None
    if by_entry:
        programs.append(entry)
        labels_of[entry] = labels_of.pop(ENTRY_NAMED, [])
    return [(name, labels_of[name]) for name in programs], by_entry


ENTRY_NAMED = b" the program named by its entry"


WORD_STOP = b" \t\"'()"


def cobol_tokens(text):
    """The tokens of free text as cobc -E writes it: words, literals (a
    prefix kept with its literal), separating periods, "==" and
    parentheses; separating commas and semicolons are dropped. Lines
    beginning with '#' are markers. Returns [(line, token)]."""
    out = []
    line_number = 0
    for raw in text.split(b"\n"):
        line_number += 1
        s = raw.rstrip(b"\r")
        if s.startswith(b"#line ") or s.startswith(b"#"):
            m = re.match(rb"#line (\d+)", s)
            if m:
                line_number = int(m.group(1)) - 1
            continue
        i = 0
        n = len(s)
        while i < n:
            c = s[i:i + 1]
            if c in (b" ", b"\t"):
                i += 1
                continue
            if c in (b",", b";") and (i + 1 >= n or s[i + 1:i + 2] == b" "):
                i += 1
                continue
            if s.startswith(b"*>", i):
                break
            if c == b"." and (i + 1 >= n or s[i + 1:i + 2] == b" "):
                out.append((line_number, b"."))
                i += 1
                continue
            if c in (b"(", b")"):
                out.append((line_number, c))
                i += 1
                continue
            if s.startswith(b"==", i):
                out.append((line_number, b"=="))
                i += 2
                continue
            start = i
            while i < n and s[i:i + 1] not in (b" ", b"\t", b"\"", b"'", b"(", b")"):
                if s[i:i + 1] in (b".", b",", b";") and (i + 1 >= n or s[i + 1:i + 2] == b" "):
                    break
                if s.startswith(b"==", i) and i > start:
                    break
                i += 1
            if i < n and s[i:i + 1] in (b"\"", b"'") and re.fullmatch(rb"[A-Za-z]{0,2}", s[start:i]):
                quote = s[i:i + 1]
                i += 1
                while i < n:
                    if s[i:i + 1] == quote:
                        if s[i + 1:i + 2] == quote:
                            i += 2
                            continue
                        i += 1
                        break
                    i += 1
            if i == start:  # a lone character no rule takes
                i += 1
            out.append((line_number, s[start:i]))
    return out


def normal_token(token):
    """A token as compared: words case-blind, literals as written but for
    the case of their prefix."""
    q = min([k for k in (token.find(b'"'), token.find(b"'")) if k >= 0], default=-1)
    if q < 0:
        return fold(token)
    return fold(token[:q]) + token[q:]


# --- the reading's side -----------------------------------------------------

def facts_of(tool, folder, debug_lines, sources):
    """cobol-facts --expanded on the sources of one folder: {path: facts}."""
    run = subprocess.run([tool, "-I", folder, "--expanded"] + (["--debug-lines"] if debug_lines else []) + sources,
                         stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, check=False)
    if run.returncode != 0:
        raise RuntimeError("cobol-facts failed (%d): %s" % (run.returncode, run.stderr.decode(errors="replace")))
    result = {}
    current = None
    for line in run.stdout.split(b"\n"):
        if not line:
            continue
        kind, _, rest = line.partition(b" ")
        if kind == b"source":
            current = {"programs": [], "tokens": [], "files": {}}
            result[rest.decode()] = current
        elif kind == b"program":
            name = rest.split(b" ")[0]
            current["programs"].append((fold(name), []))
        elif kind in (b"section", b"paragraph"):
            name, line_number, file_name = rest.split(b" ")
            fact = (kind, fold(name), int(line_number))
            current["programs"][-1][1].append(fact)
            current["files"][fact] = file_name.decode()
        elif kind == b"token":
            _file, line_number, text = rest.split(b" ", 2)
            current["tokens"].append((int(line_number), text))
    return result


# --- cobc's side ------------------------------------------------------------

def cobc_outputs(source, work):
    """(dialect, listing bytes, preprocessed bytes) of the first dialect
    cobc accepts the source in, or None."""
    folder = os.path.dirname(source)
    stem = os.path.join(work, os.path.relpath(source, CORPUS).replace(os.sep, "__"))
    for dialect in DIALECTS:
        listing = stem + ".lst"
        run = subprocess.run(["cobc", "-fsyntax-only", "--tlines=0", "-t", listing, "-Xref", "-I", folder]
                             + dialect + [source], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             cwd=work, check=False)
        if run.returncode != 0:
            continue
        expanded = stem + ".i"
        run = subprocess.run(["cobc", "-E", "-I", folder] + dialect + ["-o", expanded, source],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work, check=False)
        if run.returncode != 0:
            return None
        with open(listing, "rb") as f:
            listed = f.read()
        with open(expanded, "rb") as f:
            text = f.read()
        return (" ".join(dialect) or "default", listed, text)
    return None


def debugging_mode(preprocessed):
    """Whether the source says WITH DEBUGGING MODE (cobc -E's text)."""
    words = [normal_token(t) for _, t in cobol_tokens(preprocessed)]
    return any(words[k] == b"DEBUGGING" and words[k + 1] == b"MODE" for k in range(len(words) - 1))


# Faults of ours that GnuCOBOL shows and that are not fixed yet: the source,
# and the fault. They are reported on every run; one that no longer shows
# fails the run until it is taken off.
KNOWN_FAULTS = {}


# --- the comparison ---------------------------------------------------------

def first_difference(ours, theirs):
    """The index of the first element where two lists differ, or None."""
    for k in range(max(len(ours), len(theirs))):
        if k >= len(ours) or k >= len(theirs) or ours[k] != theirs[k]:
            return k
    return None


def set_aside(what, ours, theirs, counts, context):
    """Both sides with the allowed differences of that comparison set
    aside; counts[name] grows by the places each set aside."""
    for name, acts_on, _, function in ALLOWED:
        if acts_on != what:
            continue
        ours, theirs, n = function(ours, theirs, context)
        if n:
            counts[name] = counts.get(name, 0) + n
    return ours, theirs


def cobc_entry_spelling(name):
    """A program name as cobc writes an entry: "-" as "__", a byte of
    0x80 and above as "_" and its hex digits, cut as the listing cuts."""
    out = b""
    for c in name:
        if c == 0x2D:
            out += b"__"
        elif c >= 0x80:
            out += b"_%02X" % c
        else:
            out += bytes([c])
    return out[:LISTED_NAME_WIDTH]


def compare(ours, theirs, counts, context):
    """[(what, detail, ours, theirs)] for one source: the differences left
    once the allowed ones are set aside (counted in counts)."""
    differences = []
    listed, by_entry = listing_facts(theirs[1])
    our_programs = ours["programs"]
    if by_entry:
        # cobc's spelling of an entry, so that the one name compares.
        our_programs = [(cobc_entry_spelling(name), procedures) for name, procedures in our_programs]
    our_names, their_names = set_aside("programs", [n for n, _ in our_programs], [n for n, _ in listed], counts, context)
    if our_names != their_names:
        differences.append(("programs", "", our_names, their_names))
    labels = dict(listed)
    for name, procedures in our_programs:
        if name not in labels:
            continue
        mine, cobcs = set_aside("procedures", procedures, labels[name], counts, context)
        k = first_difference(mine, cobcs)
        if k is not None:
            differences.append(("procedures", name.decode(errors="replace"), mine[k:k + 3], cobcs[k:k + 3]))
    mine, cobcs = set_aside("text", [(line, normal_token(t)) for line, t in ours["tokens"]],
                            [(line, normal_token(t)) for line, t in cobol_tokens(theirs[2])], counts, context)
    k = first_difference([t for _, t in mine], [t for _, t in cobcs])
    if k is not None:
        at = mine[k][0] if k < len(mine) else -1
        differences.append(("text", "token %d (our line %d)" % (k, at), [t for _, t in mine[k:k + 6]],
                            [t for _, t in cobcs[k:k + 6]]))
    return differences


def main():
    global CORPUS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("facts_tool")
    parser.add_argument("corpus")
    parser.add_argument("work")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 2))
    parser.add_argument("--folder", action="append", default=[], help="compare only these corpus folders")
    parser.add_argument("--list", action="store_true", help="list the sources with allowed differences too")
    args = parser.parse_args()
    CORPUS = os.path.abspath(args.corpus)
    if shutil.which("cobc") is None:
        print("gnucobol_check: skipped: cobc is not installed (scripts/install-deps installs gnucobol3)")
        return 77
    if not os.path.isdir(CORPUS):
        print("gnucobol_check: skipped: no corpus at %s" % CORPUS)
        return 77
    start = time.monotonic()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    sources = []
    for root, _, files in os.walk(CORPUS):
        sources += [os.path.join(root, f) for f in files if f.endswith(".CBL")]
    sources.sort()
    folder_of = {s: os.path.relpath(s, CORPUS).split(os.sep)[0] for s in sources}
    if args.folder:
        sources = [s for s in sources if folder_of[s] in args.folder]

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        outputs = dict(zip(sources, pool.map(lambda s: cobc_outputs(s, args.work), sources)))
        accepted = [s for s in sources if outputs[s] is not None]
        # The reading in one process per folder (members are read once a
        # run), split so that the processes run side by side.
        # Sources in debugging mode have their debugging lines read as code.
        batches = []
        by_folder = {}
        for s in accepted:
            by_folder.setdefault((os.path.dirname(s), debugging_mode(outputs[s][2])), []).append(s)
        for (folder, debug_lines), members in sorted(by_folder.items()):
            for k in range(0, len(members), 40):
                batches.append((folder, debug_lines, members[k:k + 40]))
        facts = {}
        for part in pool.map(lambda b: facts_of(args.facts_tool, b[0], b[1], b[2]), batches):
            facts.update(part)

    figures = {}
    unexplained = []
    allowed_counts = {}
    known_seen = []
    for s in sources:
        row = figures.setdefault(folder_of[s], {"sources": 0, "accepted": 0, "agree": 0, "allowed": 0, "known": 0,
                                               "unexplained": 0})
        row["sources"] += 1
        if outputs[s] is None:
            continue
        row["accepted"] += 1
        counts = {}
        context = {"folder": os.path.dirname(s), "files": facts[s]["files"],
                   "tokens": [normal_token(t) for _, t in facts[s]["tokens"]],
                   "debugging_mode": debugging_mode(outputs[s][2])}
        if context["debugging_mode"]:
            counts["debugging lines in debugging mode"] = 1
        differences = compare(facts[s], outputs[s], counts, context)
        known = KNOWN_FAULTS.get(os.path.relpath(s, CORPUS))
        if known is not None and differences:
            print("gnucobol_check: KNOWN FAULT of ours in %s (%s): %s" % (os.path.relpath(s, CORPUS), known,
                                                                       [d[0] for d in differences]))
            known_seen.append(s)
            row["known"] += 1
            differences = []
        if differences:
            row["unexplained"] += 1
        elif known_seen and known_seen[-1] == s:
            pass
        elif counts:
            row["allowed"] += 1
        else:
            row["agree"] += 1
        for name, n in counts.items():
            allowed_counts[name] = allowed_counts.get(name, 0) + n
            if args.list:
                print("gnucobol_check: allowed %s: %s, %d places" % (name, os.path.relpath(s, CORPUS), n))
        for d in differences:
            unexplained.append(("%s [%s] %s %s" % (os.path.relpath(s, CORPUS), outputs[s][0], d[0], d[1]), d))

    print("gnucobol_check: %-12s %7s %8s %6s %8s %6s %11s" % ("folder", "sources", "accepted", "agree", "allowed",
                                                              "known", "unexplained"))
    print("gnucobol_check: (allowed: agree once the allowed differences are set aside; known: a known fault of ours)")
    for folder, row in sorted(figures.items()):
        print("gnucobol_check: %-12s %7d %8d %6d %8d %6d %11d" % (folder, row["sources"], row["accepted"], row["agree"],
                                                                 row["allowed"], row["known"], row["unexplained"]))
    print("gnucobol_check: debugging lines in debugging mode: %d sources\n    a source WITH DEBUGGING MODE has "
          "its D lines compiled; such sources are read with cobol-facts --debug-lines"
          % allowed_counts.pop("debugging lines in debugging mode", 0))
    for name, what, reason, _ in ALLOWED:
        print("gnucobol_check: allowed difference (%s) %s: %d places\n    %s" % (what, name, allowed_counts.get(name, 0), reason))
    for label, d in unexplained:
        print("gnucobol_check: UNEXPLAINED %s\n    ours   %r\n    cobc's %r" % (label, d[2], d[3]))
    compared = sum(row["accepted"] for row in figures.values())
    print("gnucobol_check: %d sources compared, %d unexplained differences, %.1f s"
          % (compared, len(unexplained), time.monotonic() - start))
    if compared == 0:
        print("gnucobol_check: no source was compared")
        return 1
    for path in KNOWN_FAULTS:
        if os.path.join(CORPUS, path) not in known_seen and os.path.join(CORPUS, path) in accepted:
            print("gnucobol_check: UNEXPLAINED the known fault in %s no longer shows: take it off the list" % path)
            unexplained.append(path)
    return 1 if unexplained else 0


CORPUS = ""

if __name__ == "__main__":
    sys.exit(main())
