#!/usr/bin/env bash
# Makes a hash list of everything vantrel shows: the documents, standard
# output, standard error and exit status, over the real corpus and over
# generated code bases. Two binaries (say, before and after a change) must
# give the same list; compare two lists with cmp or diff.
#
#   bench/same_output.sh VANTREL LIST [--work DIR] [--corpus DIR | --no-corpus]
#                        [--size BYTES] [--small N] [--corpus-only]
#
# Runs, each in the three dialects (none, -TI, -TH), plain and with -M:
#   - every corpus folder's *.CBL with -C<folder>/, one document per source;
#   - a generated code base of --size bytes (default 50 MB) and one of --small programs of
#     about 20 KB (bench/gen_codebase.py), one document per source (not with
#     --corpus-only, which needs no python3);
# and, in each dialect without -M, the same sources into one -O document.
# A run that stops (a full table) is resumed after the source that stopped
# it, so every source gets its document. Source names are relative, so the
# list does not depend on where the work folder is.
set -euo pipefail

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$bench_dir/.." && pwd)

[[ $# -ge 2 ]] || { sed -n '2,18p' "$0" >&2; exit 2; }
vantrel=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
list=$2
shift 2
work=${TMPDIR:-/tmp}/vantrel-same
corpus=$(cd "$repo_dir/.." && pwd)/shared/corpus
big_size=50000000
small_count=500
generated=1
while [[ $# -gt 0 ]]; do
    case $1 in
        --work) work=$2; shift 2 ;;
        --corpus) corpus=$2; shift 2 ;;
        --no-corpus) corpus=; shift ;;
        --size) big_size=$2; shift 2 ;;
        --small) small_count=$2; shift 2 ;;
        --corpus-only) generated=0; shift ;;
        *) echo "same_output: unknown argument $1" >&2; exit 2 ;;
    esac
done
[[ -x $vantrel ]] || { echo "same_output: no binary $vantrel" >&2; exit 2; }
export LC_ALL=C
mkdir -p "$work"
work=$(cd "$work" && pwd)
list_tmp=$work/list.tmp
: >"$list_tmp"

progress_mark=$(printf '\x8f\x88\x97\x9d\x92\x86\x81\x46')   # the progress line's head

# Code bases, made once and kept in the work folder (the stamp holds the
# generator's checksum and arguments).
gen_hash=$(cksum <"$bench_dir/gen_codebase.py" | cut -d' ' -f1)
make_codebase() {
    local dir=$work/$1 stamp
    shift
    stamp="gen=$gen_hash $*"
    [[ -f $dir/.stamp && $(cat "$dir/.stamp") == "$stamp" ]] && return
    rm -rf "$dir"
    python3 "$bench_dir/gen_codebase.py" --out "$dir" "$@" >/dev/null
    echo "$stamp" >"$dir/.stamp"
}

# run_group TAG BASE COPYDIR OUTSPEC OPTION... -- FILE...: runs in BASE with
# -C COPYDIR and -O OUTSPEC (relative to the run folder $run), resuming
# after a stop; appends the console and the status of every invocation to
# $run/console.
run_group() {
    local tag=$1 base=$2 copy=$3 outspec=$4
    shift 4
    local options=()
    while [[ $1 != -- ]]; do options+=("$1"); shift; done
    shift
    local remaining=("$@") status started stopped
    while [[ ${#remaining[@]} -gt 0 ]]; do
        status=0
        (cd "$base" && exec "$vantrel" "${options[@]}" "-C$copy" "-O$run/$outspec" "${remaining[@]}") \
            >"$run/out" 2>"$run/err" || status=$?
        {
            echo "== status $status"
            echo "== stdout"
            sed "s|$run/||g" "$run/out"
            echo "== stderr"
            sed "s|$run/||g" "$run/err"
        } >>"$run/console"
        [[ $status == 0 ]] && break
        started=$(grep -a -c "^$progress_mark" "$run/out" || true)
        # A source or document that cannot be opened stops before its
        # progress line; every other stop comes after it.
        stopped=$((started - 1))
        [[ $status == 8 ]] && stopped=$started
        ((stopped >= 0 && stopped < ${#remaining[@]})) || break
        remaining=("${remaining[@]:$((stopped + 1))}")
    done
}

# hash_run TAG: adds the hashes of $run's documents and console to the list.
hash_run() {
    local tag=$1
    (cd "$run" && find docs -type f -print0 | sort -z | xargs -0 -r sha256sum) |
        sed "s|\$|  [$tag]|" >>"$list_tmp"
    echo "$(sha256sum <"$run/console" | cut -d' ' -f1)  console  [$tag]" >>"$list_tmp"
}

# one_code_base NAME BASE GROUP...: each GROUP is a folder of BASE whose
# *.CBL are run with that folder as copy library, or "SRC:COPYLIB".
one_code_base() {
    local name=$1 base=$2 dialect mode g src lib tag
    shift 2
    for dialect in none -TI -TH; do
        for mode in plain -M single; do
            tag="$name $dialect $mode"
            run=$work/run
            rm -rf "$run"
            mkdir -p "$run/docs"
            : >"$run/console"
            local options=()
            [[ $dialect != none ]] && options+=("$dialect")
            [[ $mode == -M ]] && options+=(-M)
            for g in "$@"; do
                src=${g%%:*}
                lib=${g#*:}
                mapfile -t files < <(cd "$base" && find "$src" -maxdepth 1 -type f -name '*.CBL' | sort)
                [[ ${#files[@]} -gt 0 ]] || continue
                if [[ $mode == single ]]; then
                    run_group "$tag" "$base" "$lib/" "docs/${src//\//_}.TXT" "${options[@]}" -- "${files[@]}"
                else
                    mkdir -p "$run/docs/$src"
                    run_group "$tag" "$base" "$lib/" "docs/$src/" "${options[@]}" -- "${files[@]}"
                fi
            done
            hash_run "$tag"
            echo "same_output: $tag: $(find "$run/docs" -type f | wc -l) documents" >&2
        done
    done
}

if [[ -n $corpus && -d $corpus ]]; then
    groups=()
    while read -r d; do
        d=${d#./}
        groups+=("$d:$d")
    done < <(cd "$corpus" && find . -mindepth 1 -type d | sort)
    one_code_base corpus "$corpus" "${groups[@]}"
fi
if ((generated)); then
    make_codebase big --size "$big_size" --file-size 100000 --seed 7
    one_code_base big "$work/big" SRC:COPYLIB
    make_codebase small --programs "$small_count" --file-size 20000 --seed 8
    one_code_base small "$work/small" SRC:COPYLIB
fi

rm -rf "$work/run"
mv "$list_tmp" "$list"
echo "same_output: $(wc -l <"$list") hashes in $list" >&2
