#!/usr/bin/env bash
# Holds the speed paths of the copy member lookup (kept outcomes and kept
# directory listings) to the plain form: the same program built with them
# off (vantrel_fresh_lookups) must pass every end-to-end case, and over the
# corpus it must give the same console output, statuses and documents as
# the program itself.
#
#   speed_paths.sh VANTREL FRESH CASES_DIR RUN_CASE CORPUS WORK
#
# Exits 77 (skipped) only when neither a case nor the corpus is there.
set -u
vantrel=$1
fresh=$2
cases=$3
run_case=$4
corpus=$5
work=$6
failures=0
ran=0

# One case: a folder, or a row of a table folder (see run_case.sh).
run_one() {
    ran=$((ran + 1))
    if ! out=$(bash "$run_case" "$fresh" "$@" 2>&1); then
        echo "FAIL: case ${1#"$cases"/} ${2-} with the speed paths off:"
        echo "$out" | head -n 20
        failures=$((failures + 1))
    fi
}
for case_dir in "$cases"/*/*/; do
    [ -d "$case_dir" ] || continue
    if [ -f "$case_dir/cases" ]; then
        while read -r row; do
            run_one "$case_dir" "$row"
        done < <(sed -n 's/^[ \t]*\([A-Za-z0-9_-]*\)[ \t]*|.*/\1/p' "$case_dir/cases")
    else
        run_one "$case_dir"
    fi
done
echo "speed_paths: $ran end-to-end cases with the speed paths off, $failures failed"

if [ -d "$corpus" ]; then
    ran=$((ran + 1))
    if ! bash "$(dirname "$0")/corpus_run.sh" "$vantrel" "$fresh" "$corpus" "$work" >"$work.log" 2>&1; then
        echo "FAIL: the corpus differs with the speed paths off:"
        tail -n 20 "$work.log"
        failures=$((failures + 1))
    else
        echo "speed_paths: the corpus gives the same bytes both ways"
    fi
fi
[ "$ran" -gt 0 ] || { echo "speed_paths: nothing to run; SKIPPED"; exit 77; }
[ "$failures" -eq 0 ]
