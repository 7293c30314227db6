#!/usr/bin/env bash
# stress_unreadable_member.sh VANTREL
# Copy members that exist but cannot be read (mode 000): UNRA.CBL, the third
# name tried, and UNRB.CPY, the second. The message names the base path with
# the error of the last exact attempt: EACCES for UNRA, ENOENT (UNRB.CBL) for
# UNRB. Without -! the run goes on and lists both with the text pending at
# the time; with -! it ends at the first with status 4, keeping what the
# document held. As root the binary runs as an unprivileged user, since
# permissions do not stop root from reading.
set -u
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIPPED: this test needs python3 to make its input, and python3 is not on PATH"
    exit 77
fi
bin=$(readlink -f "$1")
work=$(mktemp -d)
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
chmod 777 "$work"   # the unprivileged user writes the document here
cd "$work" || exit 1

printf '%s\r\n' '       IDENTIFICATION DIVISION.' '       PROGRAM-ID. UNRMEM.' \
    '       ENVIRONMENT DIVISION.' '      * NOTE FOR UNRA' '           COPY UNRA.' \
    '           COPY UNRB.' '           COPY GOOD.' '       PROCEDURE DIVISION.' >A.CBL
printf '000100* GOOD TITLE\r\n' >GOOD.CPY
printf '000100* UNREADABLE TITLE\r\n' >UNRA.CBL
printf '000100* UNREADABLE TITLE\r\n' >UNRB.CPY
chmod 644 A.CBL GOOD.CPY
chmod 000 UNRA.CBL UNRB.CPY

. "$(dirname "${BASH_SOURCE[0]}")/unprivileged_run.sh"
require_unreadable UNRA.CBL

python3 - <<'PY' || exit 1
def j(s): return s.encode('cp932')
banner = j('vantrel COBOLソース解析 Ver1.00.00 Copyright (c) 2026 the vantrel authors\n')
progress = j("処理中：コボルソース('A.CBL') → ドキュメント('A.TXT')\n")
msg = lambda name, text: j('コピー句ファイル(OPEN):') + name + b': ' + text + b'\n'
parts_head = j('\n\n--<< 部品表 >>' + '-' * 40 + '\n')
title = b'@TITLE=A.CBL\n'
# Without -!: three parts lines; UNRA shows the pending comment, UNRB nothing.
doc = title + parts_head + b'      [UNRA    ]          | NOTE FOR UNRA\n'
doc += b'      [UNRB    ]          | \n' + b'      [GOOD    ]          | [GOOD TITLE]\n'
doc += b'\n PROCEDURE-DIVISION\n' + j('\n\n--<< モジュール・ツリー>>' + '-' * 31 + '\n') + b'UNRMEM\n'
open('go.TXT', 'wb').write(doc.replace(b'\n', b'\r\n'))
open('go.stdout', 'wb').write(banner + progress + j('部品表 (7 lines)\nモジュール・ツリー (2 lines)\n未使用ＳＥＣＴＩＯＮ (0 lines)\n'))
open('go.stderr', 'wb').write(msg(b'UNRA', b'Permission denied') + msg(b'UNRB', b'No such file or directory'))
# With -!: the stop comes at UNRA, before its parts line.
open('stop.TXT', 'wb').write((title + parts_head).replace(b'\n', b'\r\n'))
open('stop.stdout', 'wb').write(banner + progress)
open('stop.stderr', 'wb').write(msg(b'UNRA', b'Permission denied'))
PY

fail=0
check() {  # label want_status status
    [ "$3" = "$2" ] || { echo "FAIL ($1): exit status $3, expected $2"; fail=1; }
    for part in stdout stderr TXT; do
        actual=$part; [ "$part" = TXT ] && actual=A.TXT
        cmp -s "$1.$part" "$actual" || {
            echo "FAIL ($1): $actual differs:"; diff <(cat -v "$1.$part") <(cat -v "$actual") | head -n 10; fail=1; }
    done
}
"${run[@]}" "$bin" A.CBL >stdout 2>stderr
check go 0 $?
rm -f A.TXT
"${run[@]}" "$bin" -! A.CBL >stdout 2>stderr
check stop 4 $?
[ "$fail" = 0 ] && echo ok
exit "$fail"
