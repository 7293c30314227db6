#!/usr/bin/env bash
# A copy library far larger than any fixed table (5,000 members, spellings
# that differ in case, a double-byte name): every COPY finds the member that
# a full scan of the folder finds, both while the folder has just changed
# (scanned in full) and once it has settled (answered from its listing),
# and the settled run reads the folder once, not once per COPY (counted with
# strace where it can trace).
#
#   large_library.sh VANTREL
set -u
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIPPED: this test needs python3 to make its input, and python3 is not on PATH"
    exit 77
fi
vantrel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The library, the source and the parts lines it must give.
python3 - <<'PY' || exit 1
import os
os.mkdir("lib")
def member(name, title):
    with open(os.path.join(b"lib", name), "wb") as f:
        f.write(b"000100* " + title + b"\r\n")
copies = []        # (name in the COPY statement, expected title or None)
for i in range(5000):
    name = b"m%04d.cpy" % i if i % 2 == 0 else b"M%04d.CPY" % i
    member(name, b"T%d" % i)
    if i % 37 == 0:
        copies.append((b"M%04d" % i, b"T%d" % i))
# Several spellings: the first in byte order wins ...
member(b"Dup.cpy", b"UPPER D")
member(b"dUP.CPY", b"LOWER D")
member(b"dup.cpy", b"ALL LOWER")
copies.append((b"DUP", b"UPPER D"))
# ... unless one is spelt exactly as asked.
member(b"dup.CPY", b"EXACT")
copies.append((b"dup", b"EXACT"))
# The second byte of a double-byte character is compared exactly.
member(b"\x83A1.cpy", b"KANA")
copies.append((b"\x83A1", b"KANA"))
copies.append((b"\x83a1", None))
copies.append((b"NOSUCH", None))
head = [b"000100 IDENTIFICATION DIVISION.", b"000200 PROGRAM-ID. BIG.", b"000300 ENVIRONMENT DIVISION.",
        b"000400 DATA DIVISION.", b"000500 WORKING-STORAGE SECTION."]
body = [b"           COPY " + n + b"." for n, _ in copies]
with open("BIG.CBL", "wb") as f:
    f.write(b"\r\n".join(head + body + [b"000600 PROCEDURE DIVISION."]) + b"\r\n")
with open("expected.txt", "wb") as f:
    for n, title in copies:
        f.write(b"      [" + n.ljust(8) + b"]          | " + (b"[" + title + b"]" if title else b"") + b"\n")
PY
parts() { tr -d '\r' <"$1" | grep -a '^      \['; }

# Just made: the folder has changed within two seconds, so every name is
# looked for by reading the whole folder.
timeout 30 "$vantrel" -Clib/ -Ofresh.TXT BIG.CBL >/dev/null 2>/dev/null
[ $? -eq 0 ] || fail "fresh library: status"
parts fresh.TXT >fresh-parts.txt
cmp -s expected.txt fresh-parts.txt || { fail "fresh library: parts list differs"; diff expected.txt fresh-parts.txt | head -10; }

# Settled: answered from the folder's listing.
sleep 2.5
timeout 30 "$vantrel" -Clib/ -Osettled.TXT BIG.CBL >/dev/null 2>/dev/null
[ $? -eq 0 ] || fail "settled library: status"
parts settled.TXT >settled-parts.txt
cmp -s expected.txt settled-parts.txt || { fail "settled library: parts list differs"; diff expected.txt settled-parts.txt | head -10; }

if command -v strace >/dev/null 2>&1 && strace -o /dev/null true 2>/dev/null; then
    timeout 30 strace -f -e trace=getdents64 -o trace.txt "$vantrel" -Clib/ -Otraced.TXT BIG.CBL >/dev/null 2>&1
    reads=$(grep -c getdents64 trace.txt)
    copies=$(grep -c ' COPY ' BIG.CBL)
    # One read of the folder takes a handful of calls; a read per COPY would
    # take hundreds.
    [ "$reads" -le 20 ] || fail "the settled library took $reads getdents64 calls for $copies COPY statements"
    echo "settled library: $reads getdents64 calls for $copies COPY statements"
    cmp -s settled.TXT traced.TXT || fail "traced run: document differs"
else
    echo "strace cannot trace here: the count of folder reads is SKIPPED"
fi

[ "$failures" -eq 0 ] && echo "large library: every member found as a full scan finds it"
[ "$failures" -eq 0 ]
