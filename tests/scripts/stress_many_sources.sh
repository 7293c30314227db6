#!/usr/bin/env bash
# stress_many_sources.sh VANTREL
# 1,000 sources in one run with one -O document, under a limit of 32 open
# files so that a stream left open per source or per copy member ends the
# run early. Every source copies the same member and performs its own
# section; every tenth has an unreferenced described section as well. The
# expected console and document are built here from the rules, source by
# source, not taken from a run.
set -u
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIPPED: this test needs python3 to make its input, and python3 is not on PATH"
    exit 77
fi
bin=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

python3 - <<'PY' || exit 1
def j(s): return s.encode('cp932')
printf_lines = lambda lines: b''.join(l.encode('ascii') + b'\r\n' for l in lines)
open('COMMON.CPY', 'wb').write(b'000100* COMMON TITLE\r\n')
tree_head = j('\n\n--<< モジュール・ツリー>>' + '-' * 31 + '\n')
unused_head = j('\n\n\n--<< 未使用ＳＥＣＴＩＯＮ >>' + '-' * 32 + '\n')
parts_head = j('\n\n--<< 部品表 >>' + '-' * 40 + '\n')
out = j('vantrel COBOLソース解析 Ver1.00.00 Copyright (c) 2026 the vantrel authors\n')
doc = b''
names = []
for n in range(1, 1001):
    d = '%04d' % n
    lines = ['       IDENTIFICATION DIVISION.', '       PROGRAM-ID. P%s.' % d,
             '       ENVIRONMENT DIVISION.', '           COPY COMMON.',
             '       PROCEDURE DIVISION.', '       MAIN SECTION.',
             '           PERFORM A%s.' % d, '           STOP RUN.',
             '      * NOTE %s' % d, '       A%s SECTION.' % d, '           EXIT.']
    spare = n % 10 == 0
    if spare:
        lines += ['      * SPARE %s' % d, '       U%s SECTION.' % d, '           EXIT.']
    name = 'S%s.CBL' % d
    names.append(name)
    open(name, 'wb').write(printf_lines(lines))
    out += j("処理中：コボルソース('%s') → ドキュメント('ALL.LST')\n" % name)
    # title, parts heading, parts line, the two procedure lines
    out += j('部品表 (5 lines)\nモジュール・ツリー (3 lines)\n')
    out += j('未使用ＳＥＣＴＩＯＮ (%d lines)\n' % (3 if spare else 0))
    doc += b'@TITLE=' + name.encode() + b'\n' + parts_head
    doc += b'      [COMMON  ]          | [COMMON TITLE]\n'
    doc += b'\n PROCEDURE-DIVISION\n' + tree_head
    doc += ('P%s\n A%s     (NOTE %s)\n' % (d, d, d)).encode()
    if spare:
        doc += unused_head + ('U%s      (SPARE %s)\n' % (d, d)).encode()
open('expected.stdout', 'wb').write(out)
open('expected.LST', 'wb').write(doc.replace(b'\n', b'\r\n'))
open('names', 'w').write('\n'.join(names) + '\n')
PY

mapfile -t names <names
(ulimit -n 32 && exec "$bin" -OALL.LST "${names[@]}") >stdout 2>stderr
status=$?
fail=0
[ "$status" = 0 ] || { echo "FAIL: exit status $status, expected 0"; fail=1; }
[ -s stderr ] && { echo "FAIL: standard error:"; head -n 5 stderr | cat -v; fail=1; }
cmp -s stdout expected.stdout || { echo "FAIL: standard output differs:"; diff <(cat -v expected.stdout) <(cat -v stdout) | head -n 20; fail=1; }
cmp -s ALL.LST expected.LST || { echo "FAIL: ALL.LST differs:"; diff <(cat -v expected.LST) <(cat -v ALL.LST) | head -n 20; fail=1; }
ls S*.TXT >/dev/null 2>&1 && { echo "FAIL: per-source documents were written"; fail=1; }
[ "$fail" = 0 ] && echo ok
exit "$fail"
