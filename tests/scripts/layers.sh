#!/usr/bin/env bash
# The folders are layers, lowest first: text, host, common, scan, report,
# driver. A file may include from its own folder and from the folders below
# it, never from one above.
#
#   layers.sh SOURCE_DIR
set -u
cd "$1" || exit 2
layers=(text host common scan report driver)
rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}
failures=0
for folder in "${layers[@]}"; do
    own=$(rank "$folder")
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -f "$file" ] || continue
        while IFS= read -r included; do
            target=${included%%/*}
            r=$(rank "$target")
            if [ "$r" -lt 0 ]; then
                echo "FAIL: $file includes $included, which is in no layer"
                failures=$((failures + 1))
            elif [ "$r" -gt "$own" ]; then
                echo "FAIL: $file ($folder) includes $included ($target), a layer above"
                failures=$((failures + 1))
            fi
        done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    done
done
[ "$failures" -eq 0 ] && echo "layers: no file includes upwards"
[ "$failures" -eq 0 ]
