#!/usr/bin/env bash
# With standard error merged into standard output through a pipe (2>&1 |),
# every message stands right after the progress line of its source, and
# each stream's bytes are those of a run that keeps them apart.
#
#   console_order.sh VANTREL
set -u
export LC_ALL=C
vantrel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
command -v iconv >/dev/null || { echo "SKIP: iconv is missing (it writes the expected CP932 lines)"; exit 77; }

crlf() { printf '%s\r\n' "$@"; }
program() {  # name [COPY line]
    crlf "000100 IDENTIFICATION DIVISION." "000200 PROGRAM-ID. $1." "000300 ENVIRONMENT DIVISION." \
        "000400 DATA DIVISION." "000500 WORKING-STORAGE SECTION."
    [ $# -gt 1 ] && crlf "$2"
    crlf "000700 PROCEDURE DIVISION." "000800     STOP RUN."
}
cp932() { iconv -f UTF-8 -t CP932; }

# Three sources, the middle one names a member that does not exist.
program A >A.CBL
program B "000600     COPY NOTHERE." >B.CBL
program C >C.CBL
{
    echo "vantrel COBOLソース解析 Ver1.00.00 Copyright (c) 2026 the vantrel authors"
    for p in A B C; do
        echo "処理中：コボルソース('$p.CBL') → ドキュメント('$p.TXT')"
        if [ $p = B ]; then
            echo "コピー句ファイル(OPEN):NOTHERE: No such file or directory"
            echo "部品表 (8 lines)"
        else
            echo "部品表 (7 lines)"
        fi
        echo "モジュール・ツリー (2 lines)"
        echo "未使用ＳＥＣＴＩＯＮ (0 lines)"
    done
} | cp932 >expected.txt
"$vantrel" A.CBL B.CBL C.CBL 2>&1 | cat >merged.txt
if ! cmp -s expected.txt merged.txt; then
    echo "FAIL: three sources: the merged lines are not in order (< expected, > actual)"
    diff <(iconv -f CP932 -t UTF-8 expected.txt) <(iconv -f CP932 -t UTF-8 -c merged.txt)
    fail=1
fi

# Many sources: more standard output than one buffer holds, a missing
# member in every seventh. The merged stream is the separate standard output
# with each message put in after its source's progress line.
names=()
for i in $(seq 100 219); do
    if [ $((i % 7)) = 0 ]; then
        program "M$i" "000600     COPY GONE$i." >"M$i.CBL"
    else
        program "M$i" >"M$i.CBL"
    fi
    names+=("M$i.CBL")
done
"$vantrel" "${names[@]}" >out.txt 2>err.txt
"$vantrel" "${names[@]}" 2>&1 | cat >merged.txt
[ "$(wc -c <out.txt)" -gt 8192 ] || { echo "FAIL: too little output to cross a buffer"; fail=1; }
exec 3<err.txt
while IFS= read -r line; do
    printf '%s\n' "$line"
    if [[ $line == *"('M"*".CBL')"* ]]; then
        number=${line#*\(\'M}
        number=${number%%.CBL*}
        if [ $((number % 7)) = 0 ]; then
            IFS= read -r message <&3 && printf '%s\n' "$message"
        fi
    fi
done <out.txt >expected.txt
exec 3<&-
if ! cmp -s expected.txt merged.txt; then
    echo "FAIL: many sources: the merged stream is not the two streams in order"
    diff <(iconv -f CP932 -t UTF-8 -c expected.txt) <(iconv -f CP932 -t UTF-8 -c merged.txt) | head -n 20
    fail=1
fi
[ "$(wc -l <err.txt)" = 17 ] || { echo "FAIL: $(wc -l <err.txt) messages, expected 17"; fail=1; }

[ "$fail" = 0 ] && echo ok
exit "$fail"
