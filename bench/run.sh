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
library_members=100000
workdir_sources=10000
runs=5
seed=1
vantrel=
vantrel_map=
read_bench=
build_dir=$repo_dir/build-bench
work_dir=${TMPDIR:-/tmp}/vantrel-bench
corpus_dir=$(cd "$repo_dir/.." && pwd)/shared/corpus
use_corpus=1
jobs=$(nproc 2>/dev/null || echo 2)
smoke=0
rss_tool=

usage() {
    cat <<'EOF'
Usage: bench/run.sh [options]

  --size SIZE             total size of the large code base (default 200M; K, M, G suffixes)
  --big-file-size SIZE    approximate size of one program there (default 100K)
  --small N               number of small programs in the second code base (default 10000; 0 skips it)
  --small-file-size SIZE  approximate size of one small program (default 20K)
  --library N             members of the large copy library (default 100000; 0 skips the
                          large-library and working-directory rows)
  --workdir N             sources in the large working directory (default 10000)
  --runs N                timed runs of each command; the median is shown (default 5)
  --seed N                seed of the generated code bases (default 1)
  --vantrel PATH          time this binary instead of building one
  --vantrel-map PATH      time this vantrel-map (default: the one built beside vantrel, when
                          its libraries are there; "none" leaves the map out)
  --read-bench PATH       time this cobol-read-bench, the faithful reading on one thread (default:
                          the one built beside vantrel, when it is there; "none" leaves it out)
  --build-dir DIR         where to build vantrel in Release (default <repo>/build-bench)
  --work DIR              where the code bases and documents go (default $TMPDIR/vantrel-bench)
  --corpus DIR            real corpus to time as well (default <repo>/../shared/corpus)
  --no-corpus             skip the corpus
  --jobs N                parallel jobs for the xargs -P run (default: all cores)
  --rss-tool TOOL         how to read peak memory: gnu-time (/usr/bin/time -v, the default
                          where it exists) or proc (VmHWM sampled from /proc while it runs)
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
        --library) library_members=$2; shift 2 ;;
        --workdir) workdir_sources=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --seed) seed=$2; shift 2 ;;
        --vantrel) vantrel=$2; shift 2 ;;
        --vantrel-map) vantrel_map=$2; shift 2 ;;
        --read-bench) read_bench=$2; shift 2 ;;
        --build-dir) build_dir=$2; shift 2 ;;
        --work) work_dir=$2; shift 2 ;;
        --corpus) corpus_dir=$2; use_corpus=1; shift 2 ;;
        --no-corpus) use_corpus=0; shift ;;
        --jobs) jobs=$2; shift 2 ;;
        --smoke) smoke=1; shift ;;
        --rss-tool) rss_tool=$2; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        *) usage >&2; die "unknown argument: $1" ;;
    esac
done

if [[ $smoke == 1 ]]; then
    big_size=200K
    big_file_size=50K
    small_count=20
    small_file_size=10K
    library_members=2000
    workdir_sources=50
    runs=1
    use_corpus=0
    work_dir=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-bench-smoke.XXXXXX")
    trap 'rm -rf "$work_dir"' EXIT
fi

[[ $runs =~ ^[1-9][0-9]*$ ]] || die "--runs must be a positive number"
[[ $jobs =~ ^[1-9][0-9]*$ ]] || die "--jobs must be a positive number"
[[ $small_count =~ ^[0-9]+$ ]] || die "--small must be a number"
[[ $library_members =~ ^[0-9]+$ ]] || die "--library must be a number"
[[ $workdir_sources =~ ^[1-9][0-9]*$ ]] || die "--workdir must be a positive number"
big_bytes=$(to_bytes "$big_size")
big_file_bytes=$(to_bytes "$big_file_size")
small_file_bytes=$(to_bytes "$small_file_size")
if ! command -v python3 >/dev/null; then
    # The smoke run is a test: it skips (77), saying why.
    ((smoke)) && { echo "bench: python3 is needed to generate the code bases; smoke run SKIPPED"; exit 77; }
    die "python3 is needed to generate the code bases"
fi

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
    if [[ -z $vantrel_map ]] && cmake --build "$build_dir" --target vantrel-map -j "$jobs" >>"$work_dir/build.log" 2>&1; then
        vantrel_map=$build_dir/map/vantrel-map
    fi
    if [[ -z $read_bench ]] && cmake --build "$build_dir" --target cobol-read-bench -j "$jobs" >>"$work_dir/build.log" 2>&1; then
        read_bench=$build_dir/cobol/cobol-read-bench
    fi
fi
# Without --read-bench: the one built beside vantrel, if there is one.
if [[ -z $read_bench && -x $(dirname "$vantrel")/cobol/cobol-read-bench ]]; then
    read_bench=$(dirname "$vantrel")/cobol/cobol-read-bench
fi
[[ $read_bench != none ]] || read_bench=
[[ -z $read_bench || -x $read_bench ]] || die "no cobol-read-bench binary at $read_bench"
[[ -z $read_bench ]] || read_bench=$(cd "$(dirname "$read_bench")" && pwd)/$(basename "$read_bench")
[[ $vantrel_map != none ]] || vantrel_map=
[[ -z $vantrel_map || -x $vantrel_map ]] || die "no vantrel-map binary at $vantrel_map"
[[ -n $vantrel && -x $vantrel ]] || die "no vantrel binary (give --vantrel PATH)"
vantrel=$(cd "$(dirname "$vantrel")" && pwd)/$(basename "$vantrel")

# Peak resident memory: GNU time if there is one, else VmHWM sampled from /proc.
if [[ -z $rss_tool ]]; then
    if [[ -x /usr/bin/time ]] && /usr/bin/time -v true >/dev/null 2>&1; then
        rss_tool=gnu-time
    else
        rss_tool=proc
    fi
fi
[[ $rss_tool == gnu-time || $rss_tool == proc ]] || die "--rss-tool must be gnu-time or proc"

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

# time_alternating LABEL1 CMD1 LABEL2 CMD2: both commands $runs times, in
# turn; medians and runs recorded as time_cmd records them.
time_alternating() {
    local i t0 t1 a=() b=()
    for ((i = 0; i < runs; i++)); do
        t0=$EPOCHREALTIME
        run_checked "$2"
        t1=$EPOCHREALTIME
        a+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')")
        t0=$EPOCHREALTIME
        run_checked "$4"
        t1=$EPOCHREALTIME
        b+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')")
    done
    medians[$1]=$(median "${a[@]}")
    all_runs[$1]="${a[*]}"
    medians[$3]=$(median "${b[@]}")
    all_runs[$3]="${b[*]}"
}

# peak_rss CMD...: prints the peak resident set size of CMD in KB.
peak_rss() {
    local out=$work_dir/rss.txt rc=0
    if [[ $rss_tool == gnu-time ]]; then
        /usr/bin/time -v -o "$out" "$@" >/dev/null 2>>"$err_log" || rc=$?
        [[ $rc == 0 ]] || die "command failed with status $rc: $*"
        awk -F': ' '/Maximum resident set size/ { print $2 }' "$out"
    else
        # The high-water mark of the running process, read until it ends:
        # a lower bound when the process ends between two readings.
        # Readings taken before the exec (still the forked shell) are skipped.
        local pid hwm=0 key value rest state=R name comm
        comm=$(basename "$1")
        comm=${comm:0:15}
        "$@" >/dev/null 2>>"$err_log" &
        pid=$!
        while [[ $state != Z && -r /proc/$pid/status ]]; do
            name=
            while read -r key value rest; do
                case $key in
                    Name:) name=$value ;;
                    State:) state=$value ;;
                    VmHWM:) [[ $name != "$comm" ]] || ((value <= hwm)) || hwm=$value ;;
                esac
            done </proc/$pid/status 2>/dev/null || state=Z
        done
        wait "$pid" || rc=$?
        [[ $rc == 0 ]] || die "command failed with status $rc: $*"
        echo "$hwm"
    fi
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

# ---------------------------------------------------------------- file lists
#
# A code base is a list of programs in groups: all programs of a group share
# one copy library (-C). The generated code bases have one group; in the
# corpus each folder is a group with itself as copy library. The command
# lines are planned before anything is timed, so that the timed part is only
# the commands themselves.

declare -a files          # names relative to base_dir, grouped, as vantrel sees them
base_dir=
declare -a group_names    # a group's folder, also the name of its output folder
declare -A group_copy     # group -> -C value
declare -a job_group job_start job_count job_tag   # vantrel invocations
declare -a chunk_start chunk_count                 # wc / cat invocations

arg_limit() {
    local max env_bytes
    max=$(getconf ARG_MAX 2>/dev/null || echo 131072)
    env_bytes=$(env | wc -c)
    echo $(((max - env_bytes) / 2))
}

# plan_chunks FIRST COUNT [ARRAY]: prints "start count" lines that split
# ARRAY[FIRST..FIRST+COUNT) (default files) into command lines within the
# argument limit.
plan_chunks() {
    local first=$1 n=$2 limit used=0 start=$1 i len
    local -n names=${3:-files}
    limit=$(arg_limit)
    for ((i = first; i < first + n; i++)); do
        len=$((${#names[i]} + 9))
        if ((used + len > limit && i > start)); then
            echo "$start $((i - start))"
            start=$i
            used=0
        fi
        used=$((used + len))
    done
    echo "$start $((first + n - start))"
}

# folder_of NAME: sets folder to the folder part of a relative name ("." for none).
folder_of() {
    if [[ $1 == */* ]]; then folder=${1%/*}; else folder=.; fi
}

# plan_jobs: fills the job and chunk tables from files and group_names
# (files of one group must be contiguous).
plan_jobs() {
    local g i=0 first n s c k
    job_group=() job_start=() job_count=() job_tag=()
    chunk_start=() chunk_count=()
    for g in "${group_names[@]}"; do
        first=$i
        while ((i < ${#files[@]})); do
            folder_of "${files[i]}"
            [[ $folder == "$g" ]] || break
            i=$((i + 1))
        done
        n=$((i - first))
        k=0
        while read -r s c; do
            job_group+=("$g") job_start+=("$s") job_count+=("$c") job_tag+=("${g//\//_}-$k")
            k=$((k + 1))
        done < <(plan_chunks "$first" "$n")
    done
    ((i == ${#files[@]})) || die "file list is not grouped by folder"
    while read -r s c; do
        chunk_start+=("$s") chunk_count+=("$c")
    done < <(plan_chunks 0 "${#files[@]}")
}

# over_all_files CMD...: CMD with every file, in as few invocations as fit.
over_all_files() {
    local j
    for ((j = 0; j < ${#chunk_start[@]}; j++)); do
        "$@" "${files[@]:chunk_start[j]:chunk_count[j]}" || return
    done
}

# The vantrel runs. The current directory is base_dir.
single_doc() {     # one -O document per invocation
    local j
    for ((j = 0; j < ${#job_group[@]}; j++)); do
        "$vantrel" "-C${group_copy[${job_group[j]}]}" "-O$scratch/all-${job_tag[j]}.TXT" \
            "${files[@]:job_start[j]:job_count[j]}" || return
    done
}
per_source() {     # one document per source, in the group's output folder
    local j
    for ((j = 0; j < ${#job_group[@]}; j++)); do
        "$vantrel" "-C${group_copy[${job_group[j]}]}" "-O$1/${job_group[j]}/" \
            "${files[@]:job_start[j]:job_count[j]}" || return
    done
}
# The faithful reading of every source, one process per invocation as
# vantrel's, with the group's copy library.
read_all() {
    local j
    for ((j = 0; j < ${#job_group[@]}; j++)); do
        "$read_bench" "-C${group_copy[${job_group[j]}]}" "${files[@]:job_start[j]:job_count[j]}" || return
    done
}
# The map of the code base (site and map.json): every copy library of the
# groups as a -C, in group order, the output, and the files themselves.
declare -a map_argv
set_map_argv() {
    local g
    map_argv=()
    for g in "${group_names[@]}"; do map_argv+=(-C "${group_copy[$g]}"); done
    map_argv+=(-o "$scratch/map" "${files[@]}")
}
map_one() { "$vantrel_map" -j 1 "${map_argv[@]}"; }
map_all() { "$vantrel_map" -j "$jobs" "${map_argv[@]}"; }
clean_map() { rm -rf "$scratch/map"; }
# A rerun replaces the site of the run before: its removal is timed too.
have_map() { [[ -f $scratch/map/map.json ]] || run_checked map_all; }
make_out_dirs() {
    local g
    rm -rf "$1"
    for g in "${group_names[@]}"; do mkdir -p "$1/$g"; done
}
clean_per() { make_out_dirs "$scratch/per"; }
clean_par() { make_out_dirs "$scratch/par"; }
clean_empty() { rm -rf "$scratch/empty"; mkdir -p "$scratch/empty"; }
# As many empty files as there are documents, named like them (full paths,
# as vantrel gets them from -O), by one touch when the names fit.
declare -a doc_names empty_start empty_count
empty_files() {
    local j
    for ((j = 0; j < ${#empty_start[@]}; j++)); do
        touch "${doc_names[@]:empty_start[j]:empty_count[j]}" || return
    done
}
# The per-source documents again, on all cores: the batches of the job file
# go to xargs -P, each batch one vantrel with its group's -C and output folder.
parallel_run() {
    # shellcheck disable=SC2016  # the inner script expands its own variables
    xargs -d '\n' -P "$jobs" -n 1 bash -c '
        IFS=$'"'\t'"' read -r -a a <<<"$1"
        exec "$V" "-C${a[0]}" "-O$OUT/${a[1]}/" "${a[@]:2}" >/dev/null' bash <"$scratch/par-jobs"
}

# ---------------------------------------------------------------- one code base
failures=0

bench_codebase() {
    local title=$1 nfiles=${#files[@]} bytes g j batch ndocs s c
    scratch=$work_dir/out-$title
    rm -rf "$scratch"
    mkdir -p "$scratch"
    plan_jobs
    cd "$base_dir"
    bytes=$(over_all_files cat | wc -c)     # also warms the cache
    over_all_files cat >/dev/null
    echo
    echo "== $title: $nfiles programs, $bytes bytes, ${#group_names[@]} copy librar$( ((${#group_names[@]} == 1)) && echo y || echo ies), $runs run(s) each"

    # Names for as many empty files as there are documents.
    mapfile -t doc_names < <(printf '%s\n' "${files[@]}" |
        awk -v d="$scratch/empty/" '{ n = $0; sub(/.*\//, "", n); sub(/\..*/, "", n); print d NR "-" n ".TXT" }')
    empty_start=() empty_count=()
    while read -r s c; do
        empty_start+=("$s") empty_count+=("$c")
    done < <(plan_chunks 0 "${#doc_names[@]}" doc_names)
    # Batches for xargs -P: about four per job, at most 256 files each, within one group.
    batch=$(((nfiles + jobs * 4 - 1) / (jobs * 4)))
    ((batch <= 256)) || batch=256
    : >"$scratch/par-jobs"
    for ((j = 0; j < ${#job_group[@]}; j++)); do
        printf '%s\n' "${files[@]:job_start[j]:job_count[j]}" |
            awk -v c="${group_copy[${job_group[j]}]}" -v g="${job_group[j]}" -v b="$batch" '
                { line = line "\t" $0; n++ }
                n == b { print c "\t" g line; line = ""; n = 0 }
                END { if (n) print c "\t" g line }' >>"$scratch/par-jobs"
    done

    time_cmd cat : over_all_files cat
    time_cmd wc : over_all_files wc -l
    if [[ -n $read_bench ]]; then
        # vantrel's one -O document and the faithful reading, run by run in
        # turn, so that both meet the machine in the same mood.
        time_alternating single single_doc read read_all
    else
        time_cmd single : single_doc
    fi
    time_cmd per clean_per per_source "$scratch/per"
    time_cmd empty clean_empty empty_files
    export V=$vantrel OUT=$scratch/par
    time_cmd par clean_par parallel_run
    if [[ -n $vantrel_map ]]; then
        set_map_argv
        time_cmd map1 clean_map map_one
        time_cmd mapall clean_map map_all
        time_cmd map1re have_map map_one
        time_cmd mapallre have_map map_all
    fi

    # Peak memory: the highest of all invocations.
    local rss_single=0 rss_per=0 k
    mkdir -p "$scratch/rss-per"
    for ((j = 0; j < ${#job_group[@]}; j++)); do
        k=$(peak_rss "$vantrel" "-C${group_copy[${job_group[j]}]}" "-O$scratch/rss-all.TXT" "${files[@]:job_start[j]:job_count[j]}")
        ((k <= rss_single)) || rss_single=$k
        k=$(peak_rss "$vantrel" "-C${group_copy[${job_group[j]}]}" "-O$scratch/rss-per/" "${files[@]:job_start[j]:job_count[j]}")
        ((k <= rss_per)) || rss_per=$k
    done

    local w=${medians[wc]} how
    if ((${#group_names[@]} > 1)); then
        how="one per folder, with that folder as -C"
    else
        how="copy library ${group_copy[${group_names[0]}]}"
    fi
    echo "  invocations per measurement: wc -l and cat ${#chunk_start[@]}, vantrel ${#job_group[@]} ($how), touch ${#empty_start[@]}"
    printf '  %-44s %9s  %9s  %7s   %s\n' "command" "median s" "MB/s" "/ wc -l" "all runs (s)"
    fmt_row "cat >/dev/null" "${medians[cat]}" "$w" "$bytes" "${all_runs[cat]}"
    fmt_row "wc -l" "${medians[wc]}" "$w" "$bytes" "${all_runs[wc]}"
    fmt_row "vantrel, one -O document" "${medians[single]}" "$w" "$bytes" "${all_runs[single]}"
    if [[ -n $read_bench ]]; then
        fmt_row "faithful reading, one thread" "${medians[read]}" "$w" "$bytes" "${all_runs[read]}"
    fi
    fmt_row "vantrel, one document per source" "${medians[per]}" "$w" "$bytes" "${all_runs[per]}"
    fmt_row "create $nfiles empty files (touch)" "${medians[empty]}" "$w" "$bytes" "${all_runs[empty]}"
    fmt_row "vantrel per source, xargs -P $jobs" "${medians[par]}" "$w" "$bytes" "${all_runs[par]}"
    if [[ -n $vantrel_map ]]; then
        fmt_row "vantrel-map, one job" "${medians[map1]}" "$w" "$bytes" "${all_runs[map1]}"
        fmt_row "vantrel-map, $jobs jobs" "${medians[mapall]}" "$w" "$bytes" "${all_runs[mapall]}"
        fmt_row "vantrel-map rerun over its site, one job" "${medians[map1re]}" "$w" "$bytes" "${all_runs[map1re]}"
        fmt_row "vantrel-map rerun over its site, $jobs jobs" "${medians[mapallre]}" "$w" "$bytes" "${all_runs[mapallre]}"
        clean_map
        local rss_map_one rss_map_all
        rss_map_one=$(peak_rss "$vantrel_map" -j 1 "${map_argv[@]}")
        clean_map
        rss_map_all=$(peak_rss "$vantrel_map" -j "$jobs" "${map_argv[@]}")
        echo "  peak resident memory of vantrel-map ($rss_tool): one job $rss_map_one KB, $jobs jobs $rss_map_all KB" \
            "(one process: its threads read and write)"
        awk -v m="${medians[map1]}" -v a="${medians[mapall]}" -v mr="${medians[map1re]}" -v ar="${medians[mapallre]}" \
            -v s="${medians[single]}" 'BEGIN {
            printf "  vantrel-map / vantrel one -O document: one job %.2f, all jobs %.2f; rerun: one job %.2f, all jobs %.2f\n",
                (s > 0 ? m / s : 0), (s > 0 ? a / s : 0), (s > 0 ? mr / s : 0), (s > 0 ? ar / s : 0)
        }'
        echo "  site: $(find "$scratch/map" -type f | wc -l) files, $(du -sk "$scratch/map" | cut -f1) KB;" \
            "largest page $(find "$scratch/map" -name '*.html' -printf '%s\n' | sort -n | tail -1) bytes, map.json $(stat -c %s "$scratch/map/map.json") bytes"
    fi
    awk -v s="${medians[single]}" -v w="$w" -v p="${medians[per]}" -v e="${medians[empty]}" -v q="${medians[par]}" -v j="$jobs" 'BEGIN {
        printf "  vantrel one -O document / wc -l: %.2f\n", (w > 0 ? s / w : 0)
        printf "  vantrel per source minus creating the empty files: %.4f s\n", p - e
        printf "  parallel speed-up over the per-source run: %.2fx with %d jobs\n", (q > 0 ? p / q : 0), j
    }'
    echo "  peak resident memory of vantrel ($rss_tool): one document $rss_single KB, per source $rss_per KB"
    if [[ -n $read_bench ]]; then
        # What it read (summed over the invocations) and its peak memory.
        local rss_read=0 figures
        for ((j = 0; j < ${#job_group[@]}; j++)); do
            k=$(peak_rss "$read_bench" "-C${group_copy[${job_group[j]}]}" "${files[@]:job_start[j]:job_count[j]}")
            ((k <= rss_read)) || rss_read=$k
        done
        figures=$(read_all 2>>"$err_log" | awk '
            /^sources / { s += $2 } /^programs / { p += $2 } /^member lookups / { l += $3 } /^member file reads / { r += $4 }
            END { printf "%d sources, %d programs, %d member lookups, %d member files read", s, p, l, r }')
        echo "  faithful reading: $figures; peak resident memory ($rss_tool) $rss_read KB"
        awk -v r="${medians[read]}" -v s="${medians[single]}" 'BEGIN {
            printf "  faithful reading / vantrel one -O document: %.2f (mark: at most 1.5)\n", (s > 0 ? r / s : 0) }'
    fi

    # The parallel documents must be the single run's documents, byte for byte.
    ndocs=$(find "$scratch/per" -type f | wc -l)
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
    cd "$work_dir"
}

# set_generated DIR: all programs under SRC/, copy library COPYLIB/.
set_generated() {
    base_dir=$1
    mapfile -t files < <(cd "$base_dir" && find SRC -name '*.CBL' | LC_ALL=C sort)
    group_names=(SRC)
    group_copy=([SRC]="$base_dir/COPYLIB/")
}

# ---------------------------------------------------------------- large folders
#
# A copy library of many members, and folders that hold sources and members
# together. vantrel reads such a folder once per run and then looks names up
# in its listing; these rows show that the cost after that first read does
# not grow with the folder.

# settle_after_change: vantrel keeps a folder's listing (and a member's
# title) only once it has been unchanged for two seconds; wait for that.
settle_after_change() { sleep 3; }

# The documents of the next timed run go to a folder emptied before each run.
lib_out=
clean_lib_out() { rm -rf "$lib_out"; mkdir -p "$lib_out"; }

# lib_row LABEL: prints one timed row.
lib_row() {
    printf '  %-62s %9.4f   [%s]\n' "$1" "${medians[$2]}" "${all_runs[$2]}"
}

# same_docs A B: the documents of two folders must be equal.
same_docs() {
    if ! diff -r -q "$1" "$2" >"$work_dir/libdiff.txt" 2>&1; then
        echo "  DOCUMENTS: $1 and $2 differ (see $work_dir/libdiff.txt)" >&2
        failures=$((failures + 1))
    fi
}

# made_anew DIR STAMP WHAT DETAIL: false when DIR already holds what STAMP
# describes (it is reused); else empties DIR for the caller to fill.
made_anew() {
    if [[ -f $1/.stamp && $(cat "$1/.stamp") == "$2" ]]; then
        echo "== reusing $3 $1"
        return 1
    fi
    rm -rf "$1"
    echo "== generating $3 $1 ($4)"
}

# The copy libraries: libs/big/ with $library_members members, libs/small/
# with the first 100 of them; each member MEMnnnnn.CPY is one title line.
# Sources: WARM.CBL (one COPY, so that the first read is all it costs), and
# ten sources of 1,000 COPY statements each of three kinds: CYCLEn (the 100
# members both libraries hold), MISSINGn (members that neither holds, all
# different), DISTINCTn (different members of the large library).
make_libraries() {
    local dir=$work_dir/libs stamp="v2 members=$library_members"
    made_anew "$dir" "$stamp" "copy libraries" "$library_members and 100 members" || return 0
    python3 - "$dir" "$library_members" <<'PY'
import os, sys
out, members = sys.argv[1], int(sys.argv[2])
width = max(5, len(str(members - 1)))
def name(i): return "MEM%0*d" % (width, i)
for folder, count in (("big", members), ("small", min(100, members))):
    os.makedirs(os.path.join(out, folder))
    for i in range(count):
        with open(os.path.join(out, folder, name(i) + ".CPY"), "wb") as f:
            f.write(b"000100* MEMBER %d\r\n000200 01  W-%d PIC X.\r\n" % (i, i))
def source(file, names):
    head = [b"000100 IDENTIFICATION DIVISION.", b"000200 PROGRAM-ID. LIBTEST.",
            b"000300 ENVIRONMENT DIVISION.", b"000400 DATA DIVISION.", b"000500 WORKING-STORAGE SECTION."]
    body = [b"           COPY %s." % n.encode() for n in names]
    with open(os.path.join(out, file), "wb") as f:
        f.write(b"\r\n".join(head + body + [b"000600 PROCEDURE DIVISION.", b"           STOP RUN."]) + b"\r\n")
source("WARM.CBL", [name(0)])
for n in range(10):
    source("CYCLE%d.CBL" % n, [name(k % min(100, members)) for k in range(1000)])
    source("MISSING%d.CBL" % n, ["NOMEM%05d" % (1000 * n + k) for k in range(1000)])
    source("DISTINCT%d.CBL" % n, [name((1000 * n + k) % members) for k in range(1000)])
PY
    echo "$stamp" >"$dir/.stamp"
    settle_after_change
}

# The working folders: wd/big/ holds $workdir_sources sources, each copying
# TOKUI, with TOKUI.CPY and one more file beside them; wd/small/ holds
# TOKUI.CPY and the same sources in SRC/.
make_workdirs() {
    local dir=$work_dir/wd stamp="v1 sources=$workdir_sources"
    made_anew "$dir" "$stamp" "working folders" "$workdir_sources sources" || return 0
    python3 - "$dir" "$workdir_sources" <<'PY'
import os, sys
out, count = sys.argv[1], int(sys.argv[2])
for folder in ("big", "small", "small/SRC"):
    os.makedirs(os.path.join(out, folder))
for folder in ("big", "small"):
    with open(os.path.join(out, folder, "TOKUI.CPY"), "wb") as f:
        f.write(b"000100* TOKUISAKI MASTER\r\n000200 01  TOKUI-REC PIC X(80).\r\n")
with open(os.path.join(out, "big", "README"), "wb") as f:
    f.write(b"sources and their member\n")
for i in range(count):
    text = b"\r\n".join([b"000100 IDENTIFICATION DIVISION.", b"000200 PROGRAM-ID. S%05d." % i,
                         b"000300 ENVIRONMENT DIVISION.", b"000400 DATA DIVISION.",
                         b"000500 WORKING-STORAGE SECTION.", b"           COPY TOKUI.",
                         b"000600 PROCEDURE DIVISION.", b"       MAIN-0 SECTION.",
                         b"           PERFORM SUB-1.", b"       SUB-1 SECTION.", b"           EXIT."]) + b"\r\n"
    for folder in ("big", "small/SRC"):
        with open(os.path.join(out, folder, "S%05d.CBL" % i), "wb") as f:
            f.write(text)
PY
    echo "$stamp" >"$dir/.stamp"
    settle_after_change
}

bench_large_folders() {
    local libs=$work_dir/libs wd=$work_dir/wd scratch=$work_dir/out-folders saved_err=$err_log lib n what
    err_log=$work_dir/stderr-folders.log    # the missing members: 1,000 messages a run
    : >"$err_log"
    make_libraries
    make_workdirs
    rm -rf "$scratch"
    mkdir -p "$scratch"
    cd "$libs"
    cat ./*.CBL >/dev/null
    ls -f big small >/dev/null       # the folders into the cache
    echo
    echo "== large copy library: $library_members members beside 100 members, 1,000 COPY statements a source, $runs run(s) each"
    local kind ten
    for lib in small big; do
        time_cmd "warm-$lib" : "$vantrel" "-C$lib/" "-O$scratch/" WARM.CBL
        for kind in CYCLE MISSING DISTINCT; do
            [[ $kind != DISTINCT || $lib == big ]] || continue
            ten=()
            for n in 0 1 2 3 4 5 6 7 8 9; do ten+=("$kind$n.CBL"); done
            time_cmd "$kind-$lib" : "$vantrel" "-C$lib/" "-O$scratch/$kind-$lib.TXT" WARM.CBL "${kind}0.CBL"
            time_cmd "$kind-$lib-10" : "$vantrel" "-C$lib/" "-O$scratch/$kind-$lib-10.TXT" WARM.CBL "${ten[@]}"
        done
    done
    # The same sources give the same documents from either library.
    for kind in CYCLE MISSING; do
        for lib in small big; do
            mkdir -p "$scratch/$kind-$lib"
            run_checked "$vantrel" "-C$lib/" "-O$scratch/$kind-$lib/" WARM.CBL "$kind"?.CBL
        done
        same_docs "$scratch/$kind-small" "$scratch/$kind-big"
    done
    printf '  %-62s %9s   %s\n' "command (every run reads WARM.CBL first)" "median s" "all runs (s)"
    lib_row "first read only: WARM.CBL (one COPY), 100 members" warm-small
    lib_row "first read only: WARM.CBL, $library_members members" warm-big
    for kind in CYCLE MISSING DISTINCT; do
        case $kind in
            CYCLE) what="of the 100 members" ;;
            MISSING) what="of missing members" ;;
            DISTINCT) what="of different members" ;;
        esac
        for lib in small big; do
            [[ $kind != DISTINCT || $lib == big ]] || continue
            [[ $lib == small ]] && n=100 || n=$library_members
            lib_row "1,000 COPY $what, $n members" "$kind-$lib"
            lib_row "10 sources of 1,000 COPY $what, $n members" "$kind-$lib-10"
        done
    done
    echo "  after the first read, per source of 1,000 COPY statements (10 sources minus WARM.CBL alone, / 10):"
    awk -v ws="${medians[warm-small]}" -v wb="${medians[warm-big]}" \
        -v cs="${medians[CYCLE-small-10]}" -v cb="${medians[CYCLE-big-10]}" \
        -v ms="${medians[MISSING-small-10]}" -v mb="${medians[MISSING-big-10]}" \
        -v db="${medians[DISTINCT-big-10]}" -v n="$library_members" 'BEGIN {
        ratio = (cs - ws > 0) ? sprintf("%.2f", (cb - wb) / (cs - ws)) : "-"
        printf "    of the 100 members: %.4f s with 100 members, %.4f s with %s; ratio %s\n", (cs - ws) / 10, (cb - wb) / 10, n, ratio
        ratio = (ms - ws > 0) ? sprintf("%.2f", (mb - wb) / (ms - ws)) : "-"
        printf "    of missing members: %.4f s with 100 members, %.4f s with %s; ratio %s\n", (ms - ws) / 10, (mb - wb) / 10, n, ratio
        printf "    of different members: %.4f s with %s\n", (db - wb) / 10, n
    }'
    echo "  peak resident memory of vantrel ($rss_tool), $library_members members, 10,000 members copied: $(peak_rss "$vantrel" -Cbig/ "-O$scratch/rss.TXT" WARM.CBL DISTINCT?.CBL) KB (target: at most 16384 KB)"

    # Sources that copy one member from the working folder.
    local names=()
    cd "$wd/big"
    mapfile -t names < <(find . -maxdepth 1 -name '*.CBL' | sed 's|^\./||' | LC_ALL=C sort)
    cat "${names[@]}" >/dev/null
    echo
    echo "== working folder: ${#names[@]} sources copying TOKUI from the working folder, $runs run(s) each"
    lib_out=$scratch/wd-big
    time_cmd wd-big clean_lib_out "$vantrel" "-O$lib_out/" "${names[@]}"
    cd "$wd/small"
    lib_out=$scratch/wd-small
    time_cmd wd-small clean_lib_out "$vantrel" "-O$lib_out/" "${names[@]/#/SRC/}"
    printf '  %-62s %9s   %s\n' "command" "median s" "all runs (s)"
    lib_row "run from a folder of $(find "$wd/big" -maxdepth 1 -type f | wc -l) files (sources, member)" wd-big
    lib_row "run from a folder of 2 (member, SRC/ of sources)" wd-small
    awk -v b="${medians[wd-big]}" -v s="${medians[wd-small]}" 'BEGIN { printf "  large / small working folder: %.2f\n", (s > 0 ? b / s : 0) }'

    # The small code base with its sources and members in one folder.
    if ((small_count > 0)); then
        local mixed=$work_dir/small-one-folder
        if [[ ! -f $mixed/.stamp || $(cat "$mixed/.stamp") != "$(cat "$work_dir/small/.stamp")" ]]; then
            rm -rf "$mixed"
            mkdir -p "$mixed"
            cp -l "$work_dir/small/SRC/"*.CBL "$work_dir/small/COPYLIB/"* "$mixed/"
            cp "$work_dir/small/.stamp" "$mixed/.stamp"
            settle_after_change
        fi
        cd "$work_dir/small"
        mapfile -t names < <(find SRC -name '*.CBL' | sed 's|^SRC/||' | LC_ALL=C sort)
        cat "${names[@]/#/SRC/}" >/dev/null
        echo
        echo "== one folder: the ${#names[@]} small programs and their copy library in one folder, -C naming it, $runs run(s) each"
        time_cmd one-wc : wc -l "${names[@]/#/SRC/}"
        lib_out=$scratch/apart
        time_cmd one-apart clean_lib_out "$vantrel" -CCOPYLIB/ "-O$lib_out/" "${names[@]/#/SRC/}"
        cd "$work_dir"
        lib_out=$scratch/together
        time_cmd one-together clean_lib_out "$vantrel" "-C$(basename "$mixed")/" "-O$lib_out/" "${names[@]/#/$(basename "$mixed")/}"
        printf '  %-62s %9s   %s\n' "command" "median s" "all runs (s)"
        lib_row "wc -l" one-wc
        lib_row "sources in SRC/, -CCOPYLIB/" one-apart
        lib_row "sources and members in one folder, -C naming it" one-together
        awk -v w="${medians[one-wc]}" -v a="${medians[one-apart]}" -v t="${medians[one-together]}" 'BEGIN {
            printf "  one folder / apart: %.2f; / wc -l: apart %.2f, one folder %.2f\n", (a > 0 ? t / a : 0), (w > 0 ? a / w : 0), (w > 0 ? t / w : 0) }'
    fi
    cd "$work_dir"
    err_log=$saved_err
}

echo "vantrel: $vantrel"
echo "machine: $(nproc) cores, $(uname -sr); $runs run(s) per figure$( ((smoke)) && echo '; smoke run')"
: >"$err_log"

make_codebase big --size "$big_bytes" --file-size "$big_file_bytes" --seed "$seed"
if ((smoke)); then
    python3 "$bench_dir/gen_codebase.py" --out "$work_dir/big" --check
fi
set_generated "$work_dir/big"
bench_codebase big

if ((small_count > 0)); then
    make_codebase small --programs "$small_count" --file-size "$small_file_bytes" --seed "$seed"
    set_generated "$work_dir/small"
    bench_codebase small
fi

if ((library_members > 0)); then
    bench_large_folders
fi

if ((use_corpus)) && [[ -d $corpus_dir ]]; then
    # A private copy: the documents and the timing stay out of the shared folder.
    copy=$work_dir/corpus
    stamp=$(find "$corpus_dir" -type f \( -name '*.CBL' -o -name '*.CPY' \) -printf '%s %p\n' | cksum)
    if [[ ! -f $copy/.stamp || $(cat "$copy/.stamp") != "$stamp" ]]; then
        rm -rf "$copy"
        mkdir -p "$copy"
        (cd "$corpus_dir" && find . -type f \( -name '*.CBL' -o -name '*.CPY' \) -print0 | xargs -0 cp --parents -t "$copy")
        echo "$stamp" >"$copy/.stamp"
    fi
    base_dir=$copy
    # Programs grouped by folder; each folder is its own copy library.
    mapfile -t files < <(cd "$copy" && find . -name '*.CBL' | sed 's|^\./||' |
        awk '{ d = $0; sub(/\/[^\/]*$/, "", d); print d "\t" $0 }' | LC_ALL=C sort -t "$(printf '\t')" -k1,1 -k2,2 | cut -f2)
    group_names=()
    group_copy=()
    for f in "${files[@]}"; do
        folder_of "$f"
        g=$folder
        if [[ -z ${group_copy[$g]+x} ]]; then
            group_names+=("$g")
            group_copy[$g]=$g/
        fi
    done
    bench_codebase corpus
elif ((use_corpus)); then
    echo
    echo "== corpus: $corpus_dir not found, skipped"
fi

if [[ -s $err_log ]]; then
    echo
    echo "messages on standard error: $(wc -l <"$err_log") lines, the most frequent below (all in $err_log)"
    LC_ALL=C sort "$err_log" | uniq -c | sort -rn >"$work_dir/stderr-counts.txt"
    head -5 "$work_dir/stderr-counts.txt" | { iconv -f CP932 -t UTF-8 2>/dev/null || cat; }
fi

if ((failures)); then
    echo "bench: $failures check(s) failed" >&2
    exit 1
fi
echo
echo "bench: done"
