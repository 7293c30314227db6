#!/usr/bin/env bash
# Runs every program (*.CBL) of a COBOL corpus through two builds of vantrel
# and checks them against each other.
#
#   corpus_run.sh SANITIZED PLAIN CORPUS WORK
#
# Each folder that holds programs is one copy library (-C<folder>/). For each
# folder, dialect (none, -TI, -TH) and mode (plain, -M) both binaries run once
# over all the folder's programs with -Odocs/ (in a directory of their own), so each program gets its own
# document. A run that stops is resumed after the source that stopped it, so
# every program is run and its exit status known. Checked:
#   - every program ends with status 0, or 255 (a full table, with its
#     message); anything else fails;
#   - the sanitized binary's standard error holds no sanitizer report;
#   - statuses, console output and every document byte are the same for both
#     binaries.
# WORK receives the documents and logs, and summary.txt with the statuses
# per folder, dialect and mode. VANTREL_CORPUS, when set, replaces CORPUS.
# Exits 77 (skipped) when the corpus is missing.
set -u
sanitized=$1
plain=$2
corpus=${VANTREL_CORPUS:-$3}   # VANTREL_CORPUS names another folder
work=$4

if [ ! -d "$corpus" ]; then
    echo "corpus: $corpus not found; the real-corpus run is SKIPPED"
    exit 77
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LC_ALL=C

progress_mark=$(printf '\x8f\x88\x97\x9d\x92\x86\x81\x46')   # the progress line's head
overflow_mark='Over Pointer ('
rm -rf "$work"
mkdir -p "$work"
summary=$work/summary.txt
: >"$summary"
failures=0

fail() {
    echo "FAIL: $*" >>"$summary"
    failures=$((failures + 1))
}

# run_folder BINARY OUT FOLDER OPTION... -- FILE...
# Writes OUT/docs/, OUT/stdout, OUT/stderr and OUT/statuses ("status file"
# for every program that did not end with 0).
run_folder() {
    local binary=$1 out=$2 folder=$3
    shift 3
    local options=()
    while [ "$1" != "--" ]; do
        options+=("$1")
        shift
    done
    shift
    local remaining=("$@")
    mkdir -p "$out/docs"
    : >"$out/statuses"
    : >"$out/stdout"
    : >"$out/stderr"
    while [ "${#remaining[@]}" -gt 0 ]; do
        # Relative -O, so both builds print the same progress lines.
        (cd "$out" && exec "$binary" "${options[@]}" "-C$folder/" -Odocs/ "${remaining[@]}") \
            >"$out/stdout.part" 2>"$out/stderr.part"
        local status=$?
        cat "$out/stdout.part" >>"$out/stdout"
        cat "$out/stderr.part" >>"$out/stderr"
        [ "$status" -eq 0 ] && break
        local started
        started=$(grep -a -c "^$progress_mark" "$out/stdout.part")
        # A source or document that cannot be opened stops before its
        # progress line; every other stop comes after it.
        local stopped=$((started - 1))
        [ "$status" -eq 8 ] && stopped=$started
        if [ "$stopped" -lt 0 ] || [ "$stopped" -ge "${#remaining[@]}" ]; then
            echo "$status (no source identified)" >>"$out/statuses"
            break
        fi
        echo "$status ${remaining[$stopped]}" >>"$out/statuses"
        remaining=("${remaining[@]:$((stopped + 1))}")
    done
    rm -f "$out/stdout.part" "$out/stderr.part"
}

mapfile -t folders < <(find "$corpus" -type d | sort)
programs_total=0
for folder in "${folders[@]}"; do
    mapfile -t files < <(find "$folder" -maxdepth 1 -type f -name '*.CBL' | sort)
    [ "${#files[@]}" -eq 0 ] && continue
    rel=${folder#"$corpus"}
    rel=${rel#/}
    [ -z "$rel" ] && rel=.
    programs_total=$((programs_total + ${#files[@]}))
    for dialect in default -TI -TH; do
        for mode in plain -M; do
            options=()
            [ "$dialect" != default ] && options+=("$dialect")
            [ "$mode" != plain ] && options+=("$mode")
            tag="$rel $dialect $mode"
            base=$work/$rel/${dialect#-}_${mode#-}
            run_folder "$sanitized" "$base/sanitized" "$folder" "${options[@]}" -- "${files[@]}"
            run_folder "$plain" "$base/plain" "$folder" "${options[@]}" -- "${files[@]}"

            if grep -a -q -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|Undefined|Leak)' \
                "$base/sanitized/stderr"; then
                fail "$tag: sanitizer report (see $base/sanitized/stderr)"
                grep -a -m 5 -E 'ERROR:|runtime error:' "$base/sanitized/stderr" >>"$summary"
            fi
            while read -r status file; do
                case $status in
                    255)
                        grep -a -q -F "$overflow_mark" "$base/sanitized/stderr" ||
                            fail "$tag: status 255 without the table message ($file)" ;;
                    *) fail "$tag: status $status for $file" ;;
                esac
            done <"$base/sanitized/statuses"
            cmp -s "$base/sanitized/statuses" "$base/plain/statuses" ||
                fail "$tag: exit statuses differ between the builds"
            cmp -s "$base/sanitized/stdout" "$base/plain/stdout" ||
                fail "$tag: standard output differs between the builds"
            cmp -s "$base/sanitized/stderr" "$base/plain/stderr" ||
                fail "$tag: standard error differs between the builds"
            if ! diff -r -q "$base/sanitized/docs" "$base/plain/docs" >"$base/docs.diff"; then
                fail "$tag: documents differ between the builds:"
                head -n 10 "$base/docs.diff" >>"$summary"
            fi
            documents=$(find "$base/sanitized/docs" -type f | wc -l)
            stops=$(wc -l <"$base/sanitized/statuses")
            missing=$(grep -a -c -F '(OPEN):' "$base/sanitized/stderr")
            line="$tag: ${#files[@]} programs, $documents documents, $((${#files[@]} - stops)) ended 0"
            line="$line, $missing copy member lookups failed"
            if [ "$stops" -gt 0 ]; then
                line="$line; stopped: $(sed "s|$folder/||" "$base/sanitized/statuses" | tr '\n' ',' | sed 's/,$//')"
            fi
            echo "$line" >>"$summary"
        done
    done
done

cat "$summary"
if [ "$failures" -ne 0 ]; then
    echo "corpus: $failures failure(s) over $programs_total programs"
    exit 1
fi
echo "corpus: $programs_total programs, 6 runs each, all as expected"
