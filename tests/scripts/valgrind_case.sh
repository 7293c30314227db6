#!/usr/bin/env bash
# Runs one end-to-end case with vantrel under valgrind's memcheck.
#
#   valgrind_case.sh VANTREL RUN_CASE CASE_DIR [ROW]
#
# The case runner is given a wrapper as its binary, which runs the real one
# under memcheck with its report in a log file, so that standard output,
# standard error and the exit status stay exactly the program's own. The
# case fails when the runner fails (memcheck's error status 99 shows there as
# a wrong exit status) or when a log holds any report. Exits 77 (skipped)
# when valgrind is not installed.
set -u
binary=$1
run_case=$2
shift 2

if ! command -v valgrind >/dev/null 2>&1; then
    echo "valgrind not found; the memcheck run of this case is SKIPPED"
    exit 77
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
cat >"$logs/vantrel" <<WRAPPER
#!/bin/sh
exec valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible \\
    --errors-for-leak-kinds=definite,indirect,possible --log-file="$logs/memcheck.%p.log" \\
    "$binary" "\$@"
WRAPPER
chmod +x "$logs/vantrel"

bash "$run_case" "$logs/vantrel" "$@"
status=$?
[ "$status" -eq 77 ] && exit 77  # the case itself was skipped, saying why

reported=0
for log in "$logs"/memcheck.*.log; do
    [ -e "$log" ] || continue
    if [ -s "$log" ]; then
        echo "FAIL: memcheck reported ($log):"
        head -n 60 "$log"
        reported=1
    fi
done
if ! ls "$logs"/memcheck.*.log >/dev/null 2>&1; then
    echo "FAIL: the binary did not run under memcheck"
    reported=1
fi
[ "$status" -eq 0 ] && [ "$reported" -eq 0 ] || exit 1
echo "memcheck: clean"
