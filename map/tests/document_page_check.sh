#!/usr/bin/env bash
# The page of vantrel's document on a small CP932 code base: the program's
# page links it, its bytes are the expected ones (the source's name and
# the document escaped, CP932 text in UTF-8, bytes that do not convert in
# hex), the page read back gives vantrel's own document byte for byte, and
# map.json knows nothing of it.
#   document_page_check.sh VANTREL-MAP VANTREL PYTHON
set -uo pipefail
abs() { case $1 in /*) echo "$1" ;; */*) echo "$PWD/$1" ;; *) echo "$1" ;; esac; }
map=$(abs "$1") vantrel=$(abs "$2") python=$(abs "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/map-doc-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cd "$work" || exit 1
mkdir SRC LIB
# 得意先 as the member's title, 処理 and three bytes that do not convert
# (0x80, 0xA0, and 0x81 before a byte that is no partner) as a description.
printf '%s\r\n' "      *    $(printf '\x93\xbe\x88\xd3\x90\xe6')" "       01  REC PIC X." >LIB/TOKUI.CPY
printf '%s\r\n' "000100 IDENTIFICATION DIVISION." "000200 PROGRAM-ID. URIAGE." "000300 DATA DIVISION." \
    "000400 WORKING-STORAGE SECTION." "000500     COPY TOKUI." "000600 PROCEDURE DIVISION." \
    "000700 MAIN-PROC SECTION." "000800     PERFORM SUB-PROC." "000900     STOP RUN." \
    "001000*    $(printf '\x8f\x88\x97\x9d\x80\xa0\x81')" "001100 SUB-PROC SECTION." "001200     EXIT." >'SRC/R&D.CBL'

"$map" -C LIB -o site SRC >console.txt 2>&1 || fail "vantrel-map: exit status $?: $(head -c 300 console.txt)"
link='<p class="document-link"><a href="doc-r_d-f2c9a53c68.html">vantrel'"'"'s document</a></p>'
grep -qF "$link" site/prog-uriage-f2c9a53c68.html || fail "the program's page has no link to its document"
cat >want.html <<'PAGE'
<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>The document of SRC/R&amp;D.CBL - vantrel-map</title>
<link rel="stylesheet" href="assets/map.css">
</head>
<body class="document-page">
<nav><a href="index.html">Programs</a> <a href="members.html">Copy members</a> <a href="missing.html">Missing members</a> <a href="call-graph.html">CALL graph</a> <a href="tables-files.html">Tables and files</a> <a href="search.html">Search</a></nav>
<main>
<h1>The document of SRC/R&amp;D.CBL</h1>
<pre class="document">
@TITLE=SRC/R&amp;D.CBL

 DATA-DIVISION
  WORKING-STORAGE-SECTION
      [TOKUI   ]          | [得意先]

 PROCEDURE-DIVISION


--&lt;&lt; モジュール・ツリー&gt;&gt;-------------------------------
URIAGE
 SUB-PROC     (処理<span class="raw">{80a081}</span>)
</pre>
<p class="legend">In braces, in hex: bytes of the document that are no CP932 text or are control characters.</p>
</main>
<script src="assets/map.js"></script>
</body>
</html>
PAGE
cmp -s want.html site/doc-r_d-f2c9a53c68.html || fail "the page's bytes: $(diff want.html site/doc-r_d-f2c9a53c68.html | head -20)"
[ "$(ls site | grep -c '^doc-')" -eq 1 ] || fail "one page of a document expected: $(ls site)"
! grep -q 'doc-' site/map.json || fail "map.json names the page of the document"

# Read back: text to CP932, hex to its bytes, the line feeds to CR LF.
"$vantrel" -CLIB/ -Ovantrel.TXT 'SRC/R&D.CBL' >/dev/null || fail "vantrel: exit status $?"
"$python" - site/doc-r_d-f2c9a53c68.html back.TXT <<'PY' || fail "the page cannot be read back"
import html, re, sys
page = open(sys.argv[1], encoding="utf-8").read()
text = page.split('<pre class="document">\n', 1)[1].split("</pre>", 1)[0]
out = b""
for piece in re.split(r'(<span class="raw">\{[0-9a-f]*\}</span>)', text):
    m = re.fullmatch(r'<span class="raw">\{([0-9a-f]*)\}</span>', piece)
    out += bytes.fromhex(m.group(1)) if m else html.unescape(piece).replace("\n", "\r\n").encode("cp932")
open(sys.argv[2], "wb").write(out)
PY
cmp -s vantrel.TXT back.TXT || fail "the page read back is not vantrel's document"

[ "$failures" -eq 0 ] && echo "document_page_check: passed"
exit $((failures > 0))
