#!/usr/bin/env bash
# Peak memory of a command and every process it starts, sampled from /proc
# every few milliseconds while it runs (a lower bound: a peak between two
# samples is missed). Prints, in KB: the highest sum of VmRSS over the whole
# process tree at one sample, the command's own VmHWM, and the highest
# VmHWM of any process it started.
#   bench/tree_rss.sh COMMAND [ARGS...]
set -uo pipefail
"$@" >/dev/null 2>&1 &
root=$!
max_sum=0 root_hwm=0 child_hwm=0
descendants() {  # PID: the pid and all below it
    local p
    echo "$1"
    for p in $(cat /proc/"$1"/task/*/children 2>/dev/null); do descendants "$p"; done
}
while kill -0 "$root" 2>/dev/null; do
    sum=0
    for p in $(descendants "$root"); do
        rss=$(awk '/^VmRSS:/ { print $2 }' /proc/"$p"/status 2>/dev/null)
        hwm=$(awk '/^VmHWM:/ { print $2 }' /proc/"$p"/status 2>/dev/null)
        [ -n "$rss" ] || continue
        sum=$((sum + rss))
        if [ "$p" = "$root" ]; then ((hwm <= root_hwm)) || root_hwm=$hwm
        else ((hwm <= child_hwm)) || child_hwm=$hwm; fi
    done
    ((sum <= max_sum)) || max_sum=$sum
    sleep 0.005
done
wait "$root"
status=$?
echo "tree peak (sum of VmRSS) $max_sum KB; the command's own VmHWM $root_hwm KB; largest child VmHWM $child_hwm KB"
exit "$status"
