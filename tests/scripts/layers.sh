#!/usr/bin/env bash
# The folders are layers, lowest first: text, host, common, scan, report,
# driver, and the map above them. A file may include from its own folder and
# from the folders below it, never from one above. The faithful reading,
# cobol/, stands beside scan/: it may include text/ and host/ only (its
# tests in cobol/tests/ included), no file of the core includes it, and the
# map may. The map reaches the core through one seam: of its files (tests
# and fuzz target included) only map/from_core.cpp (the core's record of a
# source) and map/procedure_tree.cpp (the core's drawing rules) include the
# core's headers, and their headers, which the rest of the map includes, none.
#
#   layers.sh SOURCE_DIR
set -u
cd "$1" || exit 2
layers=(text host common scan report driver cobol map)
core=(text host common scan report driver)
cobol_may_include=(cobol text host)
seam="map/from_core.cpp map/procedure_tree.cpp"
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
while IFS= read -r file; do
    case " $seam " in *" $file "*) continue ;; esac
    while IFS= read -r included; do
        for folder in "${core[@]}"; do
            if [ "${included%%/*}" = "$folder" ]; then
                echo "FAIL: $file includes $included, a header of the core: only $seam may"
                failures=$((failures + 1))
            fi
        done
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find map -name '*.h' -o -name '*.cpp' | sort)
while IFS= read -r file; do
    while IFS= read -r included; do
        allowed=no
        for folder in "${cobol_may_include[@]}"; do
            [ "${included%%/*}" = "$folder" ] && allowed=yes
        done
        if [ "$allowed" = no ]; then
            echo "FAIL: $file includes $included: cobol/ includes only cobol/, text/ and host/"
            failures=$((failures + 1))
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find cobol -name '*.h' -o -name '*.cpp' | sort)
for folder in "${core[@]}"; do
    while IFS= read -r file; do
        if grep -q '^#include "cobol/' "$file"; then
            echo "FAIL: $file includes cobol/, which no layer of the core may"
            failures=$((failures + 1))
        fi
    done < <(find "$folder" -name '*.h' -o -name '*.cpp' | sort)
done
[ "$failures" -eq 0 ] && echo "layers: no file includes upwards; only $seam includes the core; cobol/ only text/ and host/"
[ "$failures" -eq 0 ]
