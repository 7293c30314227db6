#!/usr/bin/env bash
# vantrel-map's outputs are whole or not there: a run killed or stopped at
# a pause point (also while the sources are read) or failing to write a
# page leaves the previous site byte for byte, a finished run
# leaves no stale page and removes what killed runs left, two runs into one
# folder leave one complete site, nothing in the output is followed through
# a link, a folder the map did not make is refused; the command-line
# refusals (status 2, nothing written); the walk going on past a folder
# that vanishes or cannot be read and never reading the map's own files;
# control characters on the console; standard output that cannot be
# written (status 3).
#   outputs_check.sh VANTREL-MAP VANTREL-MAP-TEST-PAUSES
set -uo pipefail
map=$(realpath "$1") paused=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
cb=$here/codebase
work=$(mktemp -d "${TMPDIR:-/tmp}/map-outputs-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run STATUS NAME -- command...: output in $work/out and $work/err.
run() {
    local want=$1 name=$2
    shift 3
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" -eq "$want" ] || fail "$name: exit status $got, expected $want; stderr: $(head -c 400 "$work/err")"
}
contains() {  # FILE TEXT NAME
    grep -qF -- "$2" "$1" || fail "$3: '$2' not in $(basename "$1"): $(head -c 400 "$1")"
}
same_tree() {  # A B NAME: the same files, byte for byte
    diff -r "$1" "$2" >"$work/diff" 2>&1 || fail "$3: $1 and $2 differ: $(head -c 400 "$work/diff")"
}
no_temporaries() {  # PARENT NAME
    local left
    left=$(find "$1" -maxdepth 1 -name '.*.vantrel-map-*' | head -n 3)
    [ -z "$left" ] || fail "$2: temporaries left: $left"
}

# pause_at POINT PAUSE-FILE command...: starts the command in the background
# ($paused_pid), stopped at POINT once it makes PAUSE-FILE.
pause_at() {
    local point=$1 file=$2
    shift 2
    VANTREL_MAP_PAUSE_AT=$point VANTREL_MAP_PAUSE_FILE=$file "$@" >"$work/pout" 2>"$work/perr" &
    paused_pid=$!
    for _ in $(seq 300); do
        [ -e "$file" ] && return 0
        kill -0 "$paused_pid" 2>/dev/null || break
        sleep 0.05
    done
    fail "pause at $point: never reached: $(head -c 300 "$work/perr")"
    return 1
}

# Reference sites: all of SRC, and SUB01 alone.
"$map" -j 2 -o "$work/ref-all" "$cb/SRC" >/dev/null 2>&1 || fail "reference site of SRC"
"$map" -j 2 -o "$work/ref-one" "$cb/SRC/SUB01.CBL" >/dev/null 2>&1 || fail "reference site of SUB01"

# A run killed with SIGKILL at each pause point. Before the exchange, the
# old site is byte-identical; after it, the new one is complete. The next
# run removes the temporaries and leaves the site of what it read: no
# stale page of a program it no longer reads.
for point in source read swap remove; do
    rm -rf "$work/s" && cp -a "$work/ref-all" "$work/s"
    if pause_at "$point" "$work/pause" "$paused" -j 2 -o "$work/s" "$cb/SRC/SUB01.CBL"; then
        kill -KILL "$paused_pid"
        wait "$paused_pid" 2>/dev/null
        rm -f "$work/pause"
        if [ "$point" = remove ]; then same_tree "$work/ref-one" "$work/s" "killed before the old site is removed"
        else same_tree "$work/ref-all" "$work/s" "killed at $point"; fi
        run 0 "after a kill at $point" -- "$map" -j 2 -o "$work/s" "$cb/SRC/SUB01.CBL"
        same_tree "$work/ref-one" "$work/s" "the run after a kill at $point"
        no_temporaries "$work" "the run after a kill at $point"
    fi
done

# SIGTERM and SIGINT before the exchange: status 128 + the signal, the old
# site byte-identical, the fresh folder removed.
for sig in TERM:143 INT:130; do
    rm -rf "$work/s" && cp -a "$work/ref-all" "$work/s"
    if pause_at swap "$work/pause" "$paused" -j 2 -o "$work/s" "$cb/SRC/SUB01.CBL"; then
        kill "-${sig%:*}" "$paused_pid"
        rm -f "$work/pause"
        wait "$paused_pid"
        got=$?
        [ "$got" -eq "${sig#*:}" ] || fail "SIG${sig%:*} before the exchange: exit status $got"
        contains "$work/perr" "stopped by" "SIG${sig%:*} before the exchange"
        same_tree "$work/ref-all" "$work/s" "SIG${sig%:*} before the exchange"
        no_temporaries "$work" "SIG${sig%:*} before the exchange"
    fi
done

# SIGTERM and SIGINT while the sources are read (with -j 1 both reading
# threads wait after their first source, so four of the six are never read):
# the reading ends between two sources, status 128 + the signal, the old
# site byte-identical, nothing left beside it.
for case in TERM:143:1 INT:130:4; do
    IFS=: read -r sig want jobs <<<"$case"
    rm -rf "$work/s" && cp -a "$work/ref-all" "$work/s"
    if pause_at source "$work/pause" timeout 60 "$paused" -j "$jobs" -o "$work/s" "$cb/SRC"; then
        kill "-$sig" "$(pgrep -P "$paused_pid")"
        rm -f "$work/pause"
        wait "$paused_pid"
        got=$?
        [ "$got" -eq "$want" ] || fail "SIG$sig while reading, -j $jobs: exit status $got: $(head -c 300 "$work/perr")"
        contains "$work/perr" "stopped by" "SIG$sig while reading, -j $jobs"
        [ "$jobs" -ne 1 ] || ! grep -q '^\[3/' "$work/pout" || fail "SIG$sig while reading, -j 1: a source read after the signal"
        same_tree "$work/ref-all" "$work/s" "SIG$sig while reading, -j $jobs"
        no_temporaries "$work" "SIG$sig while reading, -j $jobs"
    fi
done

# A source that becomes a link to a folder, or a FIFO, between the walk and
# its reading is skipped as not a regular file; the rest is mapped.
mkdir -p "$work/race/dir"
for name in P Q R; do sed "s/SUB01/RACE$name/" "$cb/SRC/SUB01.CBL" >"$work/race/$name.CBL"; done
if pause_at walked "$work/pause" timeout 60 "$paused" -j 2 -o "$work/race-site" "$work/race"; then
    rm "$work/race/Q.CBL" "$work/race/R.CBL"
    ln -s "$work/race/dir" "$work/race/Q.CBL" && mkfifo "$work/race/R.CBL"
    rm -f "$work/pause"
    wait "$paused_pid" || fail "a source changed after the walk: exit status $?: $(head -c 300 "$work/perr")"
    contains "$work/perr" "vantrel-map: skipped $work/race/Q.CBL: not a regular file" "a link to a folder after the walk"
    contains "$work/perr" "vantrel-map: skipped $work/race/R.CBL: not a regular file" "a FIFO after the walk"
    contains "$work/pout" "programs read: 1, skipped: 2" "a source changed after the walk"
fi

# A page write that fails (the test build's injected ENOSPC on the Nth file
# of the site, an early one and a late one): status 3, the reason, the
# previous site byte-identical, nothing left beside it.
for nth in 1 9; do
    rm -rf "$work/s" && cp -a "$work/ref-all" "$work/s"
    run 3 "write failure at file $nth" -- env VANTREL_MAP_FAIL_WRITE=$nth timeout 60 "$paused" -j 3 -o "$work/s" "$cb/SRC"
    grep -Eq "^vantrel-map: cannot write $work/\.s\.vantrel-map-[A-Za-z0-9]+/[^ ]+: No space left on device\$" "$work/err" ||
        fail "write failure at file $nth: $(cat "$work/err")"
    same_tree "$work/ref-all" "$work/s" "write failure at file $nth"
    no_temporaries "$work" "write failure at file $nth"
done

# map.json on a full device (a real ENOSPC): status 3 with the reason, the
# previous site byte-identical.
if [ -w /dev/full ]; then
    rm -rf "$work/s" && cp -a "$work/ref-all" "$work/s"
    run 3 "map.json on a full device" -- "$map" -j 2 -o "$work/s" --json /dev/full "$cb/SRC/SUB01.CBL"
    [ "$(cat "$work/err")" = "vantrel-map: cannot write /dev/full: No space left on device" ] ||
        fail "map.json on a full device: $(cat "$work/err")"
    same_tree "$work/ref-all" "$work/s" "map.json on a full device"
    no_temporaries "$work" "map.json on a full device"
fi

# Two runs into one folder, started together, five times: both end with
# status 0 and the folder holds one complete site of one of them.
for round in 1 2 3 4 5; do
    rm -rf "$work/s"
    "$map" -j 2 -o "$work/s" "$cb/SRC" >/dev/null 2>"$work/err-a" &
    a=$!
    "$map" -j 2 -o "$work/s" "$cb/SRC/SUB01.CBL" >/dev/null 2>"$work/err-b" &
    b=$!
    wait "$a" || fail "two runs, round $round: the first ended with $?: $(cat "$work/err-a")"
    wait "$b" || fail "two runs, round $round: the second ended with $?: $(cat "$work/err-b")"
    diff -r "$work/ref-all" "$work/s" >/dev/null 2>&1 || diff -r "$work/ref-one" "$work/s" >/dev/null 2>&1 ||
        fail "two runs, round $round: the site is neither run's"
    no_temporaries "$work" "two runs, round $round"
done

# Links planted in the output lead outside: the files there stay as they
# are; the links are removed with the old site, never followed.
rm -rf "$work/s" && cp -a "$work/ref-all" "$work/s"
mkdir -p "$work/outside/dir" && echo keep >"$work/outside/file" && echo keep >"$work/outside/dir/inner"
rm "$work/s/index.html" && ln -s "$work/outside/file" "$work/s/index.html"
ln -s "$work/outside/dir" "$work/s/assets/more"
page=$(cd "$work/s" && ls prog-sub01-*.html) && rm "$work/s/$page" && ln -s "$work/outside/file" "$work/s/$page"
run 0 "links in the output" -- "$map" -j 2 -o "$work/s" "$cb/SRC/SUB01.CBL"
[ "$(cat "$work/outside/file")" = keep ] && [ "$(cat "$work/outside/dir/inner")" = keep ] ||
    fail "links in the output: a file outside changed"
same_tree "$work/ref-one" "$work/s" "links in the output"
# An -o that is a link: resolved once, the site is replaced where it leads.
rm -rf "$work/real" && cp -a "$work/ref-all" "$work/real" && ln -sfn "$work/real" "$work/link"
run 0 "-o a link" -- "$map" -j 2 -o "$work/link" "$cb/SRC/SUB01.CBL"
[ -L "$work/link" ] || fail "-o a link: the link was replaced"
same_tree "$work/ref-one" "$work/real" "-o a link"
no_temporaries "$work" "-o a link"

# What the map takes over: a missing folder, an empty one, a site without
# map.json (written with --json elsewhere); what it refuses, untouched: a
# folder with anything else, a file.
mkdir -p "$work/empty-out"
run 0 "an empty folder" -- "$map" -o "$work/empty-out" "$cb/SRC/SUB01.CBL"
same_tree "$work/ref-one" "$work/empty-out" "an empty folder"
run 0 "a site with map.json elsewhere" -- "$map" -o "$work/nojson" --json "$work/nojson.json" "$cb/SRC/SUB01.CBL"
run 0 "a site with map.json elsewhere, again" -- "$map" -o "$work/nojson" --json "$work/nojson.json" "$cb/SRC"
cmp -s "$work/nojson.json" "$work/ref-all/map.json" || fail "--json elsewhere: not the map.json of the run"
mkdir -p "$work/theirs" && echo mine >"$work/theirs/notes.txt" && cp "$work/ref-one/index.html" "$work/theirs/"
run 3 "a folder the map did not make" -- "$map" -o "$work/theirs" "$cb/SRC/SUB01.CBL"
contains "$work/err" "will not replace $work/theirs: a folder that vantrel-map did not make" "a folder the map did not make"
[ "$(ls "$work/theirs" | tr '\n' ' ')" = "index.html notes.txt " ] || fail "a folder the map did not make: it changed"

# Refusals of the command line: status 2, the message exactly, nothing
# written (the current folder stays empty, the site as it was).
rm -rf "$work/s" && cp -a "$work/ref-all" "$work/s"
# Copies of the fixture stand as sources and copy library: a map that
# wrongly writes over them spoils only the copies.
mkdir -p "$work/cwd" "$work/walked" "$work/copylib" && cp "$cb/SRC/SUB01.CBL" "$work/walked/" && touch "$work/plain-file"
cp "$cb/COPYLIB1/TOKUI.CPY" "$work/copylib/"
s=$work/s
while IFS='|' read -r message args; do
    [ -n "$message" ] || continue
    eval "set -- $args"
    (cd "$work/cwd" && "$map" "$@") >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq 2 ] || fail "refusal '$args': exit status $got"
    [ "$(cat "$work/err")" = "vantrel-map: $message" ] || fail "refusal '$args': stderr $(head -c 300 "$work/err")"
    [ -z "$(ls -A "$work/cwd")" ] || fail "refusal '$args': something was written: $(ls -A "$work/cwd")"
    same_tree "$work/ref-all" "$work/s" "refusal '$args'"
done <<EOF
-o: the site's folder has no name|-o '' "$cb/SRC/SUB01.CBL"
--json $s/index.html: inside the site's folder $s (only $s/map.json may be named there)|-o "$s" --json "$s/index.html" "$cb/SRC/SUB01.CBL"
--json $s/assets/map.js: inside the site's folder $s (only $s/map.json may be named there)|-o "$s" --json "$s/assets/map.js" "$cb/SRC/SUB01.CBL"
--json $work/walked/SUB01.CBL: a source of the run|-o "$s" --json "$work/walked/SUB01.CBL" "$work/walked/SUB01.CBL"
--json $work/walked/NEW.CBL: a source of the run|-o "$s" --json "$work/walked/NEW.CBL" "$work/walked"
--json $work/copylib/m.json: inside the copy library $work/copylib|-o "$s" -C "$work/copylib" --json "$work/copylib/m.json" "$cb/SRC/SUB01.CBL"
-o: a value is needed (a value that starts with '-' is written --output=VALUE)|-o --json j.json "$cb/SRC/SUB01.CBL"
--json: a value is needed (a value that starts with '-' is written --json=VALUE)|"$cb/SRC/SUB01.CBL" --json
-C: a value is needed (a value that starts with '-' is written --copy-dir=VALUE)|-C -j 2 "$cb/SRC/SUB01.CBL"
-C /nonexistent: not a readable folder: No such file or directory|-o "$s" -C /nonexistent "$cb/SRC/SUB01.CBL"
-C $work/plain-file: not a readable folder: Not a directory|-o "$s" -C "$work/plain-file" "$cb/SRC/SUB01.CBL"
-j: 1 to 4096|-o "$s" -j 0 "$cb/SRC/SUB01.CBL"
-j: 1 to 4096|-o "$s" -j 4097 "$cb/SRC/SUB01.CBL"
-j: 1 to 4096|-o "$s" -j 1e3 "$cb/SRC/SUB01.CBL"
-j: 1 to 4096|-o "$s" --jobs=-1 "$cb/SRC/SUB01.CBL"
EOF
# A value that starts with '-' is taken when written --opt=VALUE.
mkdir -p "$work/dash" && cp "$cb/SRC/SUB01.CBL" "$work/dash/-S.CBL"
(cd "$work/dash" && "$map" --output=-site -- -S.CBL) >"$work/out" 2>"$work/err" || fail "--output=-site: $(cat "$work/err")"
[ -f "$work/dash/-site/map.json" ] || fail "--output=-site: no site"

# The walk goes on past a folder that vanishes while it walks (removed at
# the pause after the top folder is listed) and names it.
mkdir -p "$work/v/A" "$work/v/B" "$work/v/C"
for d in A B C; do sed "s/SUB01/PROG$d/" "$cb/SRC/SUB01.CBL" >"$work/v/$d/P$d.CBL"; done
if pause_at walk "$work/pause" "$paused" -j 1 -o "$work/vsite" "$work/v"; then
    rm -rf "$work/v/B" "$work/pause"
    wait "$paused_pid" || fail "a vanished folder: exit status $?"
    contains "$work/perr" "vantrel-map: cannot walk $work/v/B: No such file or directory" "a vanished folder"
    contains "$work/pout" "programs read: 2, skipped: 0" "a vanished folder"
    contains "$work/pout" "$work/v/C/PC.CBL" "a vanished folder"
fi

# An unreadable folder is reported with its reason, and the rest is read.
# Root reads every folder, so as root the map runs as nobody (setpriv);
# without setpriv this part is skipped.
mkdir -p "$work/u/locked" "$work/u/open"
cp "$cb/SRC/SUB01.CBL" "$work/u/open/" && cp "$cb/SRC/SUB01.CBL" "$work/u/locked/"
chmod 000 "$work/u/locked" && chmod 755 "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    if command -v setpriv >/dev/null 2>&1; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else echo "SKIPPED (this part): an unreadable folder as root needs setpriv"; as_user=(skip); fi
fi
if [ "${as_user[0]:-}" != skip ]; then
    mkdir -p "$work/uout" && chmod 777 "$work/uout"
    run 0 "an unreadable folder" -- "${as_user[@]}" "$map" -j 1 -o "$work/uout/site" "$work/u"
    contains "$work/err" "vantrel-map: cannot walk $work/u/locked: Permission denied" "an unreadable folder"
    contains "$work/out" "programs read: 1, skipped: 0" "an unreadable folder"
    # A parent folder that cannot be written: a clear message before reading.
    mkdir -p "$work/closed" && chmod 755 "$work/closed"
    run 3 "a parent that cannot be written" -- "${as_user[@]}" "$map" -o "$work/closed/site" "$work/u/open"
    [ "$(cat "$work/err")" = "vantrel-map: cannot write in $work/closed: Permission denied" ] ||
        fail "a parent that cannot be written: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "a parent that cannot be written: it read sources"
fi
chmod 700 "$work/u/locked"

# The walk never reads the map's own files: the site inside the mapped
# folder, with a pattern that takes every file, and the remains of a killed
# run beside it.
mkdir -p "$work/self" && cp "$cb/SRC/SUB01.CBL" "$work/self/"
run 0 "the site inside the mapped folder" -- "$map" -p '*' -o "$work/self/site" "$work/self"
if pause_at swap "$work/pause" "$paused" -p '*' -o "$work/self/site" "$work/self"; then
    kill -KILL "$paused_pid"; wait "$paused_pid" 2>/dev/null; rm -f "$work/pause"
fi
run 0 "the site inside the mapped folder, again" -- "$map" -p '*' -o "$work/self/site" "$work/self"
contains "$work/out" "programs read: 1, skipped: 0" "the site inside the mapped folder"
contains "$work/out" "[1/1] $work/self/SUB01.CBL" "the site inside the mapped folder"

# Control characters in names reach the console as C escapes (a backslash
# doubled beside them), map.json keeps the name itself.
mkdir -p "$work/ctl"
sed 's/SUB01/CTLPROG/' "$cb/SRC/SUB01.CBL" >"$work/ctl/A"$'\n'"B"$'\e'"[31mC.CBL"
run 0 "control characters" -- "$map" -j 1 -o "$work/ctlsite" "$work/ctl" "$work/gone"$'\t'"X\\Y.CBL"
contains "$work/out" "/2] $work/ctl/A\\nB\\x1b[31mC.CBL" "control characters"
contains "$work/out" "skipped $work/gone\\tX\\\\Y.CBL: " "control characters"
contains "$work/err" "vantrel-map: skipped $work/gone\\tX\\\\Y.CBL: " "control characters"
LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$work/out" "$work/err" && fail "control characters: a raw one on the console"
contains "$work/ctlsite/map.json" 'A\nB\u001B[31mC.CBL' "control characters"

# Standard output that cannot be written: status 3 with the reason on
# standard error; the site is in place.
if [ -w /dev/full ]; then
    rm -rf "$work/s"
    "$map" -o "$work/s" "$cb/SRC/SUB01.CBL" >/dev/full 2>"$work/err"
    got=$?
    [ "$got" -eq 3 ] || fail "standard output on a full device: exit status $got"
    [ "$(cat "$work/err")" = "vantrel-map: cannot write standard output: No space left on device" ] ||
        fail "standard output on a full device: $(cat "$work/err")"
    same_tree "$work/ref-one" "$work/s" "standard output on a full device"
fi
# A pipe whose reader is gone: no SIGPIPE death, status 3 and the reason.
if command -v python3 >/dev/null 2>&1; then
    got=$(ERR="$work/err" python3 -c 'import os, subprocess, sys
r, w = os.pipe(); os.close(r)
print(subprocess.run(sys.argv[1:], stdout=w, stderr=open(os.environ["ERR"], "w")).returncode)' \
        "$map" -o "$work/s" "$cb/SRC/SUB01.CBL")
    [ "$got" = 3 ] || fail "a closed pipe: exit status $got"
    [ "$(cat "$work/err")" = "vantrel-map: cannot write standard output: Broken pipe" ] ||
        fail "a closed pipe: $(cat "$work/err")"
fi

if [ "$failures" -eq 0 ]; then echo "outputs_check: passed"; else echo "outputs_check: $failures failures"; exit 1; fi
