#!/usr/bin/env bash
# Runs one end-to-end case: the built binary in a fresh temporary directory.
#
#   run_case.sh [--bless | --show] VANTREL CASE_DIR [ROW]
#
# A case is either a folder of its own or one row of a table.
#
# A case folder holds:
#   why        one line: what the case guards (required; shown on failure)
#   args       the arguments, one per line (absent: none); @WORK@ stands for
#              the temporary directory's absolute path
#   input/     files copied into the temporary directory first (optional)
#   setup.sh   run in the temporary directory before the binary (optional;
#              for large or generated inputs, permissions, links)
#   needs      the commands that setup.sh needs beyond the shell's own, one
#              per line (optional); when one is not on PATH the case is
#              skipped, saying which (exit status 77)
#   stdout     the exact standard output (required)
#   stderr     the exact standard error (absent: must be empty)
#   status     the exit status (absent: 0)
#   expected/  files that must exist afterwards with exactly these bytes
#   absent     paths, one per line, that must not exist afterwards
#   timeout    the seconds the binary may run (absent: 300, also for every
#              table row); a binary still running then is killed and the
#              case fails
#
# A table folder holds a file `cases` instead: cases that share their inputs
# and differ only in arguments and expected output, one row each (ROW names
# the row). Blank lines and lines starting with "#" are comments. A row is
#   name | status | stdout | stderr | documents | args | why
# name       letters, digits, "_" and "-"; the test is e2e.GROUP.TABLE.NAME
# status     the exit status
# stdout     a file of the table folder holding the exact standard output
# stderr     such a file for standard error, or "-": must be empty
# documents  a folder of the table folder playing the part of expected/,
#            or "-": none
# args       the arguments as shell words ('' is an empty argument, quote a
#            backslash: 'LIB\'); "|" cannot appear here
# why        the rest of the line: what the row guards
# Next to `cases` the table folder may hold input/, absent (both for every
# row), setup.sh (run as for a folder case, with the row's name as $1) and
# vars (bash lines read before the arguments are expanded, for long or
# repeated arguments; their variables, in upper case so as not to meet the
# runner's own, are exported to setup.sh).
#
# In stdout, stderr and the expected documents, @WORK@ also stands for the
# temporary directory's path.
#
# --bless runs the case and rewrites its expected files from the program's
# output, for an intended change: stdout, stderr, status (a table row's
# status column; a new standard error gets a file ROW.stderr) and the files
# already under expected/ (or the row's documents), with the temporary
# directory's path written back as @WORK@. It shows the difference of every
# file it changes and leaves everything else alone: new documents to check
# and absent paths are edited by hand. scripts/bless-cases blesses cases by
# name. When BLESS_LOG names a file, a file shared by several rows that
# would be blessed with different bytes is refused.
# --show prints what the case checks, without running it.
set -u
mode=run
case ${1-} in
    --bless) mode=bless; shift ;;
    --show) mode=show; shift ;;
esac
if [ $# -lt 2 ]; then
    echo "usage: run_case.sh [--bless | --show] VANTREL CASE_DIR [ROW]" >&2
    exit 2
fi
bin=$1
case $bin in /*) ;; */*) bin=$PWD/$bin ;; esac
case_dir=$(cd "$2" && pwd) || exit 2
row=${3-}
# 77: a tool the case needs is missing (it says which).
if [ -f "$case_dir/needs" ]; then
    while read -r tool; do
        [ -z "$tool" ] && continue
        command -v "$tool" >/dev/null 2>&1 && continue
        echo "SKIPPED: this case needs $tool to make its input, and $tool is not on PATH"
        exit 77
    done <"$case_dir/needs"
fi
if ! command -v perl >/dev/null 2>&1; then
    echo "SKIPPED: the case runner needs perl, and perl is not on PATH"
    exit 77
fi
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

trim() {  # the text of $1 without blanks around it
    local text=$1
    text=${text#"${text%%[![:space:]]*}"}
    text=${text%"${text##*[![:space:]]}"}
    printf '%s' "$text"
}

# What the case checks: the same variables for a folder and a table row.
args=()
input_dir=
setup_script=
stdout_file=$case_dir/stdout
stderr_file=
want_status=0
documents_dir=
absent_file=
why=
limit=300
if [ -f "$case_dir/cases" ]; then
    if [ -z "$row" ]; then
        echo "FAIL: $case_dir is a table: name a row"
        exit 2
    fi
    found=
    while IFS='|' read -r f_name f_status f_stdout f_stderr f_documents f_args f_why; do
        case $f_name in '#'*) continue ;; esac
        [ "$(trim "$f_name")" = "$row" ] || continue
        found=1
        break
    done <"$case_dir/cases"
    if [ -z "$found" ]; then
        echo "FAIL: no row $row in $case_dir/cases"
        exit 2
    fi
    want_status=$(trim "$f_status")
    stdout_file=$case_dir/$(trim "$f_stdout")
    f_stderr=$(trim "$f_stderr")
    [ "$f_stderr" = "-" ] || stderr_file=$case_dir/$f_stderr
    f_documents=$(trim "$f_documents")
    [ "$f_documents" = "-" ] || documents_dir=$case_dir/$f_documents
    why=$(trim "$f_why")
    if [ -f "$case_dir/vars" ]; then
        set -a
        # shellcheck source=/dev/null
        . "$case_dir/vars"
        set +a
    fi
    eval "args=($f_args)" || { echo "FAIL: the arguments of row $row do not parse"; exit 2; }
else
    if [ -f "$case_dir/args" ]; then
        while IFS= read -r line || [ -n "$line" ]; do
            args+=("$line")
        done <"$case_dir/args"
    fi
    [ -f "$case_dir/stderr" ] && stderr_file=$case_dir/stderr
    [ -f "$case_dir/status" ] && want_status=$(tr -d ' \n' <"$case_dir/status")
    [ -d "$case_dir/expected" ] && documents_dir=$case_dir/expected
    [ -f "$case_dir/why" ] && why=$(head -n 1 "$case_dir/why")
    [ -f "$case_dir/timeout" ] && limit=$(tr -d ' \n' <"$case_dir/timeout")
fi
[ -d "$case_dir/input" ] && input_dir=$case_dir/input
[ -f "$case_dir/setup.sh" ] && setup_script=$case_dir/setup.sh
[ -f "$case_dir/absent" ] && absent_file=$case_dir/absent

if [ "$mode" = show ]; then
    echo "why: $why"
    for arg in ${args[@]+"${args[@]}"}; do echo "arg: $arg"; done
    echo "status: $want_status"
    echo "stdout: $stdout_file"
    echo "stderr: ${stderr_file:--}"
    echo "documents: ${documents_dir:--}"
    echo "absent: ${absent_file:--}"
    echo "input: ${input_dir:--}"
    echo "setup: ${setup_script:--}${setup_script:+${row:+ $row}}"
    exit 0
fi

work=$(mktemp -d)
out=$(mktemp -d)
cleanup() { chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work" "$out"; }
trap cleanup EXIT

# Expected bytes with @WORK@ replaced by the temporary directory.
expand() {
    WORK="$work" perl -pe 's/\@WORK\@/$ENV{WORK}/g' "$1"
}

# The program's bytes with the temporary directory written as @WORK@.
contract() {
    WORK="$work" perl -pe 's/\Q$ENV{WORK}\E/\@WORK\@/g' "$1"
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

# Rewrites an expected file from the program's output and shows the change.
bless_file() {  # expected actual
    contract "$2" >"$out/blessed.tmp"
    if [ -n "${BLESS_LOG-}" ]; then
        local sum earlier
        sum=$(cksum <"$out/blessed.tmp")
        earlier=$(awk -F '\t' -v f="$1" '$1 == f { print $2; exit }' "$BLESS_LOG" 2>/dev/null)
        if [ -n "$earlier" ] && [ "$earlier" != "$sum" ]; then
            fail "$1 is shared with a case blessed before, which wrote other bytes: give this row a file of its own"
            return
        fi
        [ -n "$earlier" ] || printf '%s\t%s\n' "$1" "$sum" >>"$BLESS_LOG"
    fi
    if [ -f "$1" ] && cmp -s "$out/blessed.tmp" "$1"; then
        return
    fi
    echo "blessed $1 (cat -v form):"
    if [ -f "$1" ]; then
        diff -u <(cat -v "$1") <(cat -v "$out/blessed.tmp") | tail -n +3 | head -n 60
    else
        cat -v "$out/blessed.tmp" | head -n 60
    fi
    cp "$out/blessed.tmp" "$1"
}

# Rewrites one column of this row in the table, keeping its width where the
# new value fits.
bless_row_field() {  # column-number value
    ROW="$row" COLUMN="$1" VALUE="$2" perl -i -pe '
        my @f = split /\|/, $_, 7;
        if (@f == 7 && $f[0] !~ /^\s*#/ && $f[0] =~ /^\s*\Q$ENV{ROW}\E\s*$/) {
            my ($lead) = $f[$ENV{COLUMN}] =~ /^(\s*)/;
            my $text = $lead . $ENV{VALUE} . " ";
            $text .= " " x (length($f[$ENV{COLUMN}]) - length($text));
            $f[$ENV{COLUMN}] = $text;
            $_ = join "|", @f;
        }' "$case_dir/cases"
}

if [ -n "$input_dir" ]; then
    cp -a "$input_dir/." "$work/"
fi
if [ -n "$setup_script" ]; then
    if ! (cd "$work" && CASE_DIR="$case_dir" bash "$setup_script" ${row:+"$row"}); then
        echo "FAIL: setup.sh failed"
        exit 1
    fi
fi

for i in "${!args[@]}"; do
    args[i]=${args[i]//@WORK@/$work}
done

(cd "$work" && exec timeout -k 5 "$limit" "$bin" ${args[@]+"${args[@]}"}) >"$out/stdout" 2>"$out/stderr"
status=$?
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    echo "FAIL: the binary did not end within $limit seconds"
    exit 1
fi

if [ "$mode" = bless ]; then
    if [ "$status" != "$want_status" ]; then
        echo "blessed exit status: $want_status -> $status"
        if [ -n "$row" ]; then
            bless_row_field 1 "$status"
        elif [ "$status" = 0 ]; then
            rm -f "$case_dir/status"
        else
            echo "$status" >"$case_dir/status"
        fi
    fi
    bless_file "$stdout_file" "$out/stdout"
    if [ -n "$stderr_file" ]; then
        if [ -z "$row" ] && [ ! -s "$out/stderr" ]; then
            echo "blessed: standard error is empty now, removed $stderr_file"
            rm -f "$stderr_file"
        else
            bless_file "$stderr_file" "$out/stderr"
        fi
    elif [ -s "$out/stderr" ]; then
        if [ -n "$row" ]; then
            bless_file "$case_dir/$row.stderr" "$out/stderr"
            echo "blessed: the stderr column of row $row names $row.stderr"
            bless_row_field 3 "$row.stderr"
        else
            bless_file "$case_dir/stderr" "$out/stderr"
        fi
    fi
else
    [ "$status" = "$want_status" ] || fail "exit status $status, expected $want_status"
    compare_file stdout "$stdout_file" "$out/stdout"
    if [ -n "$stderr_file" ]; then
        compare_file stderr "$stderr_file" "$out/stderr"
    elif [ -s "$out/stderr" ]; then
        fail "unexpected standard error:"
        cat -v "$out/stderr" | head -n 20
    fi
fi

if [ -n "$documents_dir" ]; then
    while IFS= read -r -d '' file; do
        rel=${file#"$documents_dir/"}
        if [ ! -f "$work/$rel" ]; then
            fail "missing file $rel"
        elif [ "$mode" = bless ]; then
            bless_file "$file" "$work/$rel"
        else
            compare_file "$rel" "$file" "$work/$rel"
        fi
    done < <(find "$documents_dir" -type f -print0)
fi

if [ -n "$absent_file" ]; then
    while IFS= read -r rel || [ -n "$rel" ]; do
        [ -z "$rel" ] && continue
        [ -e "$work/$rel" ] && fail "$rel exists but must not"
    done <"$absent_file"
fi

[ -n "$why" ] || fail "no line saying what this case guards (the file why, or a table row's last column)"

if [ "$failures" -ne 0 ]; then
    echo "This case guards: ${why:-(not said)}"
    exit 1
fi
echo "ok"
