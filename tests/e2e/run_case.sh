#!/usr/bin/env bash
# Runs one end-to-end case: the built binary in a fresh temporary directory.
#
#   run_case.sh VANTREL CASE_DIR
#
# A case directory holds:
#   args       the arguments, one per line (absent: none); @WORK@ stands for
#              the temporary directory's absolute path
#   input/     files copied into the temporary directory first (optional)
#   setup.sh   run in the temporary directory before the binary (optional;
#              for large or generated inputs, permissions, links)
#   stdout     the exact standard output (required)
#   stderr     the exact standard error (absent: must be empty)
#   status     the exit status (absent: 0)
#   expected/  files that must exist afterwards with exactly these bytes
#   absent     paths, one per line, that must not exist afterwards
#   timeout    the seconds the binary may run (absent: 300); a binary still
#              running then is killed and the case fails
# In stdout, stderr and the files of expected/, @WORK@ also stands for the
# temporary directory's path.
set -u
bin=$1
case_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
out=$(mktemp -d)
cleanup() { chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work" "$out"; }
trap cleanup EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Expected bytes with @WORK@ replaced by the temporary directory.
expand() {
    WORK="$work" perl -pe 's/\@WORK\@/$ENV{WORK}/g' "$1"
}

show_difference() {
    diff <(cat -v "$1") <(cat -v "$2") | head -n 40
}

compare_file() {  # label expected actual
    expand "$2" >"$out/expected.tmp"
    if ! cmp -s "$out/expected.tmp" "$3"; then
        fail "$1 differs (< expected, > actual; cat -v form)"
        show_difference "$out/expected.tmp" "$3"
    fi
}

if [ -d "$case_dir/input" ]; then
    cp -a "$case_dir/input/." "$work/"
fi
if [ -f "$case_dir/setup.sh" ]; then
    if ! (cd "$work" && CASE_DIR="$case_dir" bash "$case_dir/setup.sh"); then
        echo "FAIL: setup.sh failed"
        exit 1
    fi
fi

args=()
if [ -f "$case_dir/args" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
        args+=("${line//@WORK@/$work}")
    done <"$case_dir/args"
fi

limit=300
[ -f "$case_dir/timeout" ] && limit=$(tr -d ' \n' <"$case_dir/timeout")
(cd "$work" && exec timeout -k 5 "$limit" "$bin" "${args[@]}") >"$out/stdout" 2>"$out/stderr"
status=$?
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    echo "FAIL: the binary did not end within $limit seconds"
    exit 1
fi

want_status=0
[ -f "$case_dir/status" ] && want_status=$(tr -d ' \n' <"$case_dir/status")
[ "$status" = "$want_status" ] || fail "exit status $status, expected $want_status"

compare_file stdout "$case_dir/stdout" "$out/stdout"
if [ -f "$case_dir/stderr" ]; then
    compare_file stderr "$case_dir/stderr" "$out/stderr"
elif [ -s "$out/stderr" ]; then
    fail "unexpected standard error:"
    cat -v "$out/stderr" | head -n 20
fi

if [ -d "$case_dir/expected" ]; then
    while IFS= read -r -d '' file; do
        rel=${file#"$case_dir/expected/"}
        if [ ! -f "$work/$rel" ]; then
            fail "missing file $rel"
        else
            compare_file "$rel" "$file" "$work/$rel"
        fi
    done < <(find "$case_dir/expected" -type f -print0)
fi

if [ -f "$case_dir/absent" ]; then
    while IFS= read -r rel || [ -n "$rel" ]; do
        [ -z "$rel" ] && continue
        [ -e "$work/$rel" ] && fail "$rel exists but must not"
    done <"$case_dir/absent"
fi

[ "$failures" -eq 0 ] || exit 1
echo "ok"
