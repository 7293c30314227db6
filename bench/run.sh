#!/usr/bin/env bash
# Time vantrel beside the cost of reading its input (wc -l, cat) on generated
# code bases and on the real corpus, with a warm cache. Prints figures only:
# it fails when a command fails or when documents differ, never on a time.
#
#   bench/run.sh [--size 200M] [--small 10000] [--runs 5] [--vantrel PATH] ...
#   bench/run.sh --smoke --vantrel build/vantrel
#
# See bench/README.md for what each figure means.

set -euo pipefail

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$bench_dir/.." && pwd)

big_size=200M
big_file_size=100K
small_count=10000
small_file_size=20K
runs=5
seed=1
vantrel=
build_dir=$repo_dir/build-bench
work_dir=${TMPDIR:-/tmp}/vantrel-bench
corpus_dir=$(cd "$repo_dir/.." && pwd)/shared/corpus
use_corpus=1
jobs=$(nproc 2>/dev/null || echo 2)
smoke=0

usage() {
    cat <<'EOF'
Usage: bench/run.sh [options]

  --size SIZE             total size of the large code base (default 200M; K, M, G suffixes)
  --big-file-size SIZE    approximate size of one program there (default 100K)
  --small N               number of small programs in the second code base (default 10000; 0 skips it)
  --small-file-size SIZE  approximate size of one small program (default 20K)
  --runs N                timed runs of each command; the median is shown (default 5)
  --seed N                seed of the generated code bases (default 1)
  --vantrel PATH          time this binary instead of building one
  --build-dir DIR         where to build vantrel in Release (default <repo>/build-bench)
  --work DIR              where the code bases and documents go (default $TMPDIR/vantrel-bench)
  --corpus DIR            real corpus to time as well (default <repo>/../shared/corpus)
  --no-corpus             skip the corpus
  --jobs N                parallel jobs for the xargs -P run (default: all cores)
  --smoke                 tiny sizes, one run: only checks that everything runs
  -h, --help              this text
EOF
}

die() { echo "bench: $*" >&2; exit 1; }

# 200M -> 209715200
to_bytes() {
    local v=$1 n unit
    n=${v%[KkMmGg]}
    unit=${v:${#n}}
    [[ $n =~ ^[0-9]+$ ]] || die "not a size: $v"
    case $unit in
        K|k) echo $((n * 1024)) ;;
        M|m) echo $((n * 1024 * 1024)) ;;
        G|g) echo $((n * 1024 * 1024 * 1024)) ;;
        *) echo "$n" ;;
    esac
}

while [[ $# -gt 0 ]]; do
    case $1 in
        --size) big_size=$2; shift 2 ;;
        --big-file-size) big_file_size=$2; shift 2 ;;
        --small) small_count=$2; shift 2 ;;
        --small-file-size) small_file_size=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --seed) seed=$2; shift 2 ;;
        --vantrel) vantrel=$2; shift 2 ;;
        --build-dir) build_dir=$2; shift 2 ;;
        --work) work_dir=$2; shift 2 ;;
        --corpus) corpus_dir=$2; use_corpus=1; shift 2 ;;
        --no-corpus) use_corpus=0; shift ;;
        --jobs) jobs=$2; shift 2 ;;
        --smoke) smoke=1; shift ;;
        -h|--help) usage; exit 0 ;;
        *) usage >&2; die "unknown argument: $1" ;;
    esac
done

if [[ $smoke == 1 ]]; then
    big_size=200K
    big_file_size=50K
    small_count=20
    small_file_size=10K
    runs=1
    use_corpus=0
    work_dir=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-bench-smoke.XXXXXX")
    trap 'rm -rf "$work_dir"' EXIT
fi

[[ $runs =~ ^[1-9][0-9]*$ ]] || die "--runs must be a positive number"
[[ $jobs =~ ^[1-9][0-9]*$ ]] || die "--jobs must be a positive number"
[[ $small_count =~ ^[0-9]+$ ]] || die "--small must be a number"
big_bytes=$(to_bytes "$big_size")
big_file_bytes=$(to_bytes "$big_file_size")
small_file_bytes=$(to_bytes "$small_file_size")
command -v python3 >/dev/null || die "python3 is needed to generate the code bases"

mkdir -p "$work_dir"
work_dir=$(cd "$work_dir" && pwd)

# ---------------------------------------------------------------- vantrel
if [[ -z $vantrel ]]; then
    echo "== building vantrel (Release) in $build_dir"
    cmake -S "$repo_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >"$work_dir/build.log" 2>&1 ||
        { cat "$work_dir/build.log" >&2; die "cmake configure failed"; }
    cmake --build "$build_dir" --target vantrel -j "$jobs" >>"$work_dir/build.log" 2>&1 ||
        { tail -50 "$work_dir/build.log" >&2; die "build failed"; }
    vantrel=$build_dir/vantrel
    [[ -x $vantrel ]] || vantrel=$(find "$build_dir" -type f -name vantrel -perm -u+x | head -1)
fi
[[ -n $vantrel && -x $vantrel ]] || die "no vantrel binary (give --vantrel PATH)"
vantrel=$(cd "$(dirname "$vantrel")" && pwd)/$(basename "$vantrel")

# Peak resident memory: GNU time if there is one, else Python's getrusage.
if [[ -x /usr/bin/time ]] && /usr/bin/time -v true >/dev/null 2>&1; then
    rss_tool=gnu-time
else
    rss_tool=python
fi

# ---------------------------------------------------------------- helpers

# median of the numbers given
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Run "$@" once, stdout to /dev/null, stderr to $err_log; die on failure.
err_log=$work_dir/stderr.log
run_checked() {
    local rc=0
    "$@" >/dev/null 2>>"$err_log" || rc=$?
    if [[ $rc != 0 ]]; then
        echo "bench: command failed with status $rc: $*" >&2
        tail -5 "$err_log" >&2
        exit 1
    fi
}

# time_cmd LABEL PREP CMD...: runs PREP (untimed, may be ":") and then CMD,
# $runs times; records the median in medians[LABEL] and all runs in all_runs[LABEL].
declare -A medians all_runs
time_cmd() {
    local label=$1 prep=$2 t0 t1 i
    shift 2
    local times=()
    for ((i = 0; i < runs; i++)); do
        $prep
        t0=$EPOCHREALTIME
        run_checked "$@"
        t1=$EPOCHREALTIME
        times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')")
    done
    medians[$label]=$(median "${times[@]}")
    all_runs[$label]="${times[*]}"
}

# peak_rss CMD...: prints the peak resident set size of CMD in KB.
peak_rss() {
    local out=$work_dir/rss.txt rc=0
    if [[ $rss_tool == gnu-time ]]; then
        /usr/bin/time -v -o "$out" "$@" >/dev/null 2>>"$err_log" || rc=$?
        [[ $rc == 0 ]] || die "command failed with status $rc: $*"
        awk -F': ' '/Maximum resident set size/ { print $2 }' "$out"
    else
        python3 - "$@" <<'EOF' 2>>"$err_log"
import resource, subprocess, sys
rc = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL)
if rc != 0:
    sys.exit("command failed with status %d" % rc)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
EOF
    fi
}

# Split the file list into command lines that fit the system's limit.
# Sets batches (number of invocations) and batch_N arrays of names.
arg_limit() {
    local max env_bytes
    max=$(getconf ARG_MAX 2>/dev/null || echo 131072)
    env_bytes=$(env | wc -c)
    echo $(((max - env_bytes) / 2))
}

declare -a files          # names relative to $base_dir, as vantrel sees them
base_dir=
copy_dir=

# Runs CMD... with all of $files, in as few invocations as the argument
# limit allows (usually one); cwd is $base_dir.
over_all_files() {
    local limit used=0 f start=0 i n=${#files[@]}
    limit=$(arg_limit)
    (
        cd "$base_dir"
        for ((i = 0; i < n; i++)); do
            f=${files[i]}
            if ((used + ${#f} + 9 > limit && i > start)); then
                "$@" "${files[@]:start:i-start}" || exit $?
                start=$i
                used=0
            fi
            used=$((used + ${#f} + 9))
        done
        "$@" "${files[@]:start}"
    )
}

count_invocations() {
    local limit used=0 f inv=1
    limit=$(arg_limit)
    for f in "${files[@]}"; do
        if ((used + ${#f} + 9 > limit && used > 0)); then
            inv=$((inv + 1))
            used=0
        fi
        used=$((used + ${#f} + 9))
    done
    echo "$inv"
}

fmt_row() {
    # label, median seconds, wc median, bytes, runs
    local label=$1 med=$2 wc_med=$3 bytes=$4 list=$5
    awk -v l="$label" -v m="$med" -v w="$wc_med" -v b="$bytes" -v r="$list" 'BEGIN {
        ratio = (w > 0) ? sprintf("%7.2f", m / w) : "      -"
        mbs = (m > 0) ? sprintf("%9.1f", b / m / 1e6) : "        -"
        printf "  %-44s %9.4f  %s  %s   [%s]\n", l, m, mbs, ratio, r
    }'
}

# ---------------------------------------------------------------- code bases
gen_hash=$(cksum <"$bench_dir/gen_codebase.py" | cut -d' ' -f1)

# make_codebase NAME ARGS...: generates into $work_dir/NAME unless a code base
# made with the same arguments and generator is already there.
make_codebase() {
    local name=$1 dir=$work_dir/$1 stamp
    shift
    stamp="gen=$gen_hash $*"
    if [[ -f $dir/.stamp && $(cat "$dir/.stamp") == "$stamp" ]]; then
        echo "== reusing code base $dir"
        return
    fi
    rm -rf "$dir"
    echo "== generating code base $dir ($*)"
    python3 "$bench_dir/gen_codebase.py" --out "$dir" "$@"
    echo "$stamp" >"$dir/.stamp"
}

# ---------------------------------------------------------------- one code base
failures=0

# bench_codebase TITLE: times everything over $files in $base_dir.
# Needs: files, base_dir, groups (list of "copydir" per group; see below).
# For the generated code bases there is one group (all files, one copy
# library); for the corpus each folder is a group with its own -C.
declare -a group_names    # group key: the folder of its files
declare -A group_files    # group -> newline-separated file names

bench_codebase() {
    local title=$1 nfiles=${#files[@]} bytes scratch inv g
    scratch=$work_dir/out-$title
    rm -rf "$scratch"
    mkdir -p "$scratch"
    bytes=$( (cd "$base_dir" && printf '%s\0' "${files[@]}" | xargs -0 cat | wc -c) )
    inv=$(count_invocations)
    echo
    echo "== $title: $nfiles programs, $bytes bytes, ${#group_names[@]} copy librar$([[ ${#group_names[@]} == 1 ]] && echo y || echo ies), $runs run(s) each"

    # Warm the cache.
    over_all_files cat >/dev/null

    time_cmd cat : over_all_files cat
    time_cmd wc : over_all_files wc -l

    # One document for all sources: one invocation per group (the corpus
    # needs its own -C per folder).
    single_doc() {
        local g
        for g in "${group_names[@]}"; do
            (cd "$base_dir" && mapfile -t gf <<<"${group_files[$g]}" &&
                "$vantrel" "-C${group_copy[$g]}" "-O$scratch/all-${g//\//_}.TXT" "${gf[@]}") || return
        done
    }
    # One document per source, each group into its own folder.
    per_source() {
        local g
        for g in "${group_names[@]}"; do
            (cd "$base_dir" && mapfile -t gf <<<"${group_files[$g]}" &&
                "$vantrel" "-C${group_copy[$g]}" "-O$scratch/per/$g/" "${gf[@]}") || return
        done
    }
    clean_per() { rm -rf "$scratch/per"; for g in "${group_names[@]}"; do mkdir -p "$scratch/per/$g"; done; }
    # As many empty files as per_source makes documents.
    clean_empty() { rm -rf "$scratch/empty"; mkdir -p "$scratch/empty"; }
    empty_files() { (cd "$scratch/empty" && xargs -d '\n' -s "$(arg_limit)" touch <"$scratch/doc-names"); }
    printf '%s\n' "${files[@]}" | awk '{ n = $0; sub(/.*\//, "", n); sub(/\..*/, "", n); print NR "-" n ".TXT" }' >"$scratch/doc-names"
    # The same per-source documents on all cores: xargs -P over batches.
    parallel_run() {
        local g batch
        batch=$(( (nfiles + jobs * 4 - 1) / (jobs * 4) ))
        if ((batch > 256)); then batch=256; fi
        if ((batch < 1)); then batch=1; fi
        for g in "${group_names[@]}"; do
            printf '%s\n' "${group_files[$g]}"
        done | awk -v OFS='\t' -v b="$batch" '
            { d = $0; sub(/\/[^\/]*$/, "", d); if (d == $0) d = "."
              if (d != last || n == b) { if (line != "") print line; line = d; n = 0; last = d }
              line = line "\t" $0; n++ }
            END { if (line != "") print line }' |
        (cd "$base_dir" && V=$vantrel OUT=$scratch/par COPY_ARGS="$copy_mode" xargs -d '\n' -P "$jobs" -n 1 bash -c '
            IFS=$'"'"'\t'"'"' read -r -a a <<<"$1"; g=${a[0]}
            if [[ $COPY_ARGS == own ]]; then c=$g/; else c=$COPY_ARGS; fi
            exec "$V" "-C$c" "-O$OUT/$g/" "${a[@]:1}" >/dev/null' bash)
    }
    clean_par() { rm -rf "$scratch/par"; for g in "${group_names[@]}"; do mkdir -p "$scratch/par/$g"; done; }

    time_cmd single : single_doc
    time_cmd per clean_per per_source
    time_cmd empty clean_empty empty_files
    time_cmd par clean_par parallel_run

    local ndocs
    ndocs=$(find "$scratch/per" -type f | wc -l)
    # Peak memory: the highest of all invocations (one per group).
    local rss_single=0 rss_per=0 k
    mkdir -p "$scratch/rss-per"
    for g in "${group_names[@]}"; do
        mapfile -t gf <<<"${group_files[$g]}"
        k=$(cd "$base_dir" && peak_rss "$vantrel" "-C${group_copy[$g]}" "-O$scratch/rss-all.TXT" "${gf[@]}")
        ((k > rss_single)) && rss_single=$k
        k=$(cd "$base_dir" && peak_rss "$vantrel" "-C${group_copy[$g]}" "-O$scratch/rss-per/" "${gf[@]}")
        ((k > rss_per)) && rss_per=$k
    done

    local w=${medians[wc]}
    echo "  files named: $nfiles (wc -l and cat: $inv invocation(s); vantrel: ${#group_names[@]} invocation(s) per measurement${copy_note:+, $copy_note})"
    printf '  %-44s %9s  %9s  %7s   %s\n' "command" "median s" "MB/s" "/ wc -l" "all runs (s)"
    fmt_row "cat >/dev/null" "${medians[cat]}" "$w" "$bytes" "${all_runs[cat]}"
    fmt_row "wc -l" "${medians[wc]}" "$w" "$bytes" "${all_runs[wc]}"
    fmt_row "vantrel, one -O document" "${medians[single]}" "$w" "$bytes" "${all_runs[single]}"
    fmt_row "vantrel, one document per source" "${medians[per]}" "$w" "$bytes" "${all_runs[per]}"
    fmt_row "create $nfiles empty files (touch)" "${medians[empty]}" "$w" "$bytes" "${all_runs[empty]}"
    fmt_row "vantrel per source, xargs -P $jobs" "${medians[par]}" "$w" "$bytes" "${all_runs[par]}"
    echo "  vantrel one -O document / wc -l: $(awk -v a="${medians[single]}" -v b="$w" 'BEGIN { printf "%.2f", b > 0 ? a / b : 0 }')"
    echo "  vantrel per source minus empty files: $(awk -v a="${medians[per]}" -v b="${medians[empty]}" 'BEGIN { printf "%.4f s", a - b }')"
    echo "  parallel speed-up over one document per source: $(awk -v a="${medians[per]}" -v b="${medians[par]}" 'BEGIN { printf "%.2fx", b > 0 ? a / b : 0 }') on $jobs jobs"
    echo "  peak resident memory of vantrel ($rss_tool): one document $rss_single KB, per source $rss_per KB"

    # The parallel documents must be the single run's documents, byte for byte.
    if [[ $ndocs != "$nfiles" ]]; then
        echo "  DOCUMENTS: the per-source run made $ndocs documents for $nfiles sources" >&2
        failures=$((failures + 1))
    fi
    if diff -r -q "$scratch/per" "$scratch/par" >"$scratch/diff.txt" 2>&1; then
        echo "  parallel documents: identical to the single run's ($ndocs documents)"
    else
        echo "  parallel documents: DIFFER from the single run's ($(wc -l <"$scratch/diff.txt") differences, see $scratch/diff.txt)" >&2
        failures=$((failures + 1))
    fi
}

# set_generated DIR: one group, all programs under SRC/, copy library COPYLIB/.
declare -A group_copy
copy_mode=
copy_note=
set_generated() {
    base_dir=$1
    mapfile -t files < <(cd "$base_dir" && find SRC -name '*.CBL' | LC_ALL=C sort)
    group_names=(SRC)
    group_files=([SRC]="$(printf '%s\n' "${files[@]}")")
    group_copy=([SRC]="$base_dir/COPYLIB/")
    copy_mode=$base_dir/COPYLIB/
    copy_note=
}

echo "vantrel: $vantrel"
echo "machine: $(nproc) cores, $(uname -sr); $runs run(s) per figure$([[ $smoke == 1 ]] && echo '; smoke run')"
: >"$err_log"

make_codebase big --size "$big_bytes" --file-size "$big_file_bytes" --seed "$seed"
if [[ $smoke == 1 ]]; then
    python3 "$bench_dir/gen_codebase.py" --out "$work_dir/big" --check
fi
set_generated "$work_dir/big"
bench_codebase big

if [[ $small_count -gt 0 ]]; then
    make_codebase small --programs "$small_count" --file-size "$small_file_bytes" --seed "$seed"
    set_generated "$work_dir/small"
    bench_codebase small
fi

if [[ $use_corpus == 1 && -d $corpus_dir ]]; then
    # A private copy, so the page cache and the documents stay out of shared/.
    copy=$work_dir/corpus
    if [[ ! -f $copy/.stamp || $(cat "$copy/.stamp") != "$(du -sb "$corpus_dir" | cut -f1)" ]]; then
        rm -rf "$copy"
        mkdir -p "$copy"
        (cd "$corpus_dir" && find . -type f \( -name '*.CBL' -o -name '*.CPY' \) -print0 | xargs -0 cp --parents -t "$copy")
        du -sb "$corpus_dir" | cut -f1 >"$copy/.stamp"
    fi
    base_dir=$copy
    mapfile -t files < <(cd "$copy" && find . -name '*.CBL' | sed 's|^\./||' | LC_ALL=C sort)
    group_names=()
    group_files=()
    group_copy=()
    for f in "${files[@]}"; do
        g=$(dirname "$f")
        if [[ -z ${group_files[$g]+x} ]]; then
            group_names+=("$g")
            group_files[$g]=$f
            group_copy[$g]=$g/
        else
            group_files[$g]+=$'\n'$f
        fi
    done
    copy_mode=own
    copy_note="one per folder, with that folder as -C"
    bench_codebase corpus
elif [[ $use_corpus == 1 ]]; then
    echo
    echo "== corpus: $corpus_dir not found, skipped"
fi

if [[ -s $err_log ]]; then
    echo
    echo "messages on standard error: $(wc -l <"$err_log") lines (first ones below; all in $err_log)"
    LC_ALL=C sort "$err_log" | uniq -c | sort -rn | head -5 | iconv -f CP932 -t UTF-8 2>/dev/null || head -5 "$err_log"
fi

if [[ $failures != 0 ]]; then
    echo "bench: $failures check(s) failed" >&2
    exit 1
fi
echo
echo "bench: done"
