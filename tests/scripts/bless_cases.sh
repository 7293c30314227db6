#!/usr/bin/env bash
# Tests scripts/bless-cases on a scratch copy of two cases: a folder case and
# a table. Their expected files are spoilt in every way bless-cases mends
# (stdout, a removed stderr, a status file, an expected document, a table's
# status and stderr columns, @WORK@ texts); the spoilt cases must fail, and
# after blessing they must pass and equal the originals byte for byte. Rows
# that share a file but write different bytes must be refused.
#
#   bless_cases.sh VANTREL REPO_ROOT
set -u
bin=$1
repo=$2
run_case=$repo/tests/e2e/run_case.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$scratch/cases/copy" "$scratch/cases/driver"
cp -a "$repo/tests/cases/copy/missing_member" "$scratch/cases/copy/"
cp -a "$repo/tests/cases/driver/one_source" "$scratch/cases/driver/"
cp -a "$scratch/cases" "$scratch/original"

folder=$scratch/cases/copy/missing_member
table=$scratch/cases/driver/one_source
printf 'junk\n' >>"$folder/stdout"
rm "$folder/stderr"
echo 3 >"$folder/status"
sed -i 's/^PGM/PGX/' "$folder/expected/SRC.TXT"
sed -i 's/A\.CBL/B.CBL/' "$table/absolute_source.stdout" "$table/absolute_source.expected/A.TXT"
perl -i -pe 's/^(empty_source_name\s*\|\s*)8/${1}5/;
             s/^(not_a_directory_in_path(?:[^|]*\|){3})( not_a_directory_in_path\.stderr)/$1 . " -" . " " x (length($2) - 2)/e' \
    "$table/cases"
rm "$table/not_a_directory_in_path.stderr"
if diff -r "$scratch/original" "$scratch/cases" >/dev/null; then
    fail "the expected files were not spoilt"
fi
for test in "$folder" "$table absolute_source" "$table empty_source_name" "$table not_a_directory_in_path"; do
    # shellcheck disable=SC2086
    bash "$run_case" "$bin" $test >/dev/null && fail "spoilt case passes: $test"
done

if ! VANTREL=$bin VANTREL_CASES=$scratch/cases "$repo/scripts/bless-cases" >"$scratch/bless.out"; then
    fail "bless-cases failed:"
    cat "$scratch/bless.out"
fi
grep -q '^-junk$' "$scratch/bless.out" || fail "bless-cases showed no difference of the standard output"
grep -q 'exit status: 5 -> 8' "$scratch/bless.out" || fail "bless-cases did not show the status change"
if ! diff -r "$scratch/original" "$scratch/cases"; then
    fail "blessing did not restore the expected files byte for byte"
fi

# Two rows share one file but write different bytes: the second is refused.
shared=$scratch/cases/driver/shared
mkdir -p "$shared"
cp "$repo/tests/cases/driver/usage/help.stdout" "$shared/out.stdout"
cat >"$shared/cases" <<'TABLE'
help   | 1 | out.stdout | - | - | '-?' | the help text
banner | 0 | out.stdout | - | - |      | the banner alone
TABLE
cp "$shared/out.stdout" "$scratch/help.stdout"
if VANTREL=$bin VANTREL_CASES=$scratch/cases "$repo/scripts/bless-cases" driver/shared >"$scratch/shared.out"; then
    fail "bless-cases blessed two rows that share a file with different bytes"
fi
if ! grep -q 'is shared with a case blessed before' "$scratch/shared.out"; then
    fail "no word of the shared file:"
    cat "$scratch/shared.out"
fi
cmp -s "$shared/out.stdout" "$scratch/help.stdout" || fail "the shared file was changed by the refused row"

[ "$failures" -eq 0 ] || exit 1
echo "ok"
