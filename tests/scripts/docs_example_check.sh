#!/usr/bin/env bash
# Runs a vantrel binary on the bundled example, the way the README shows it,
# and checks the whole run against the README: the console output, the
# document's exact bytes (the README's UTF-8 text turned into CP932 with
# CR LF line ends), an empty standard error and exit status 0. It also checks
# that the README's source excerpts are taken from the real example files and
# that those files are CP932 with CR LF line ends.
#
#   docs_example_check.sh VANTREL REPO
set -u
bin=$1
repo=$(cd "$2" && pwd)
for tool in iconv perl; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: the README example check needs $tool, and $tool is not on PATH"
        exit 77
    fi
done
here=$(cd "$(dirname "$0")" && pwd)
readme=$repo/README.md
work=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$work" "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A difference of two CP932 files, shown as UTF-8 with each CR as "\r";
# as escaped bytes when one of them is not valid CP932.
show_difference() {
    if iconv -f CP932 -t UTF-8 "$1" > "$scratch/a.shown" 2>/dev/null &&
       iconv -f CP932 -t UTF-8 "$2" > "$scratch/b.shown" 2>/dev/null; then
        diff <(sed 's/\r$/\\r/' "$scratch/a.shown") <(sed 's/\r$/\\r/' "$scratch/b.shown") | head -n 40
    else
        diff <(cat -v "$1") <(cat -v "$2") | head -n 40
    fi
}

# README block NAME -> CP932 bytes in FILE; with crlf, every LF becomes CR LF.
expected_bytes() {
    local name=$1 file=$2 line_ends=${3:-lf}
    if ! "$here/docs_extract.sh" "$readme" "$name" > "$scratch/$name.utf8"; then
        fail "README block $name cannot be read"
        return 1
    fi
    if ! iconv -f UTF-8 -t CP932 "$scratch/$name.utf8" > "$scratch/$name.cp932"; then
        fail "README block $name has characters outside CP932"
        return 1
    fi
    if [ "$line_ends" = crlf ]; then
        sed 's/$/\r/' "$scratch/$name.cp932" > "$file"
    else
        cp "$scratch/$name.cp932" "$file"
    fi
}

# The example files themselves: CP932, every line ended by CR LF.
for f in URIAGE01.CBL TOKUI.CPY; do
    src=$repo/examples/$f
    if ! iconv -f CP932 -t UTF-8 "$src" > "$scratch/$f.utf8" 2>/dev/null; then
        fail "examples/$f is not CP932"
        continue
    fi
    # A CR only before LF, a LF only after CR, and the last line ended too.
    if ! perl -0777 -ne 'exit((/\r(?!\n)|(?<!\r)\n/ || !/\r\n\z/) ? 1 : 0)' "$src"; then
        fail "examples/$f does not end every line with CR LF"
    fi
done

# Each excerpt's lines appear in the example file, in the same order.
check_excerpt() {
    local name=$1 file=$2
    if ! "$here/docs_extract.sh" "$readme" "$name" > "$scratch/$name.excerpt"; then
        fail "README block $name cannot be read"
        return
    fi
    if [ ! -s "$scratch/$name.excerpt" ]; then
        fail "README block $name is empty"
        return
    fi
    tr -d '\r' < "$scratch/$file.utf8" > "$scratch/$file.lf"
    if ! awk 'NR == FNR { want[++n] = $0; next }
              k < n && $0 == want[k + 1] { k++ }
              END { if (k < n) { print "first line not found in order: " want[k + 1]; exit 1 } }' \
            "$scratch/$name.excerpt" "$scratch/$file.lf"; then
        fail "README block $name is not an excerpt of examples/$file"
    fi
}
check_excerpt example-source URIAGE01.CBL
check_excerpt example-member TOKUI.CPY

# The run: in a copy of examples/, with the source name as the README types it.
cp "$repo/examples/URIAGE01.CBL" "$repo/examples/TOKUI.CPY" "$work/"
(cd "$work" && "$bin" URIAGE01.CBL > "$scratch/stdout" 2> "$scratch/stderr")
status=$?

[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
if [ -s "$scratch/stderr" ]; then
    fail "standard error is not empty:"
    cat -v "$scratch/stderr" | head -n 20
fi
if expected_bytes example-console "$scratch/console.expected"; then
    if ! cmp -s "$scratch/console.expected" "$scratch/stdout"; then
        fail "standard output differs from the README's console block (< README, > program):"
        show_difference "$scratch/console.expected" "$scratch/stdout"
    fi
fi
if [ ! -f "$work/URIAGE01.TXT" ]; then
    fail "no document URIAGE01.TXT was written"
elif expected_bytes example-document "$scratch/document.expected" crlf; then
    if ! cmp -s "$scratch/document.expected" "$work/URIAGE01.TXT"; then
        fail "URIAGE01.TXT differs from the README's document block (< README, > program):"
        show_difference "$scratch/document.expected" "$work/URIAGE01.TXT"
    fi
fi
# The run writes its one document and touches nothing else.
files=$(cd "$work" && ls -A | tr '\n' ' ')
[ "$files" = "TOKUI.CPY URIAGE01.CBL URIAGE01.TXT " ] || fail "files after the run: $files"
for f in URIAGE01.CBL TOKUI.CPY; do
    cmp -s "$repo/examples/$f" "$work/$f" || fail "the run changed $f"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "example run matches the README"
