#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: the
# binary in bin/ and the manual page in share/man/man1/, the page identical
# to doc/vantrel.1, and when the build made vantrel-map, it and its page
# too. Then runs the installed binary on the bundled example and checks the
# run against the README (docs_example_check.sh), and the installed
# vantrel-map on a small fixture.
#
#   install_check.sh BUILD_DIR REPO
set -u
build=$1
repo=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! log=$(cmake --install "$build" --prefix "$prefix" 2>&1); then
    echo "FAIL: cmake --install $build --prefix $prefix failed:"
    echo "$log"
    exit 1
fi

commands=(vantrel)
[ -x "$build/map/vantrel-map" ] && commands+=(vantrel-map)
expected=()
for command in "${commands[@]}"; do
    [ -x "$prefix/bin/$command" ] || fail "no executable bin/$command under the prefix"
    page=$prefix/share/man/man1/$command.1
    if [ ! -f "$page" ]; then
        fail "no manual page share/man/man1/$command.1 under the prefix"
    elif ! cmp -s "$repo/doc/$command.1" "$page"; then
        fail "the installed manual page differs from doc/$command.1"
    fi
    expected+=("./bin/$command" "./share/man/man1/$command.1")
done
# Nothing is installed beside the binaries and the pages.
extra=$(cd "$prefix" && find . -type f | sort | grep -vxF -f <(printf '%s\n' "${expected[@]}"))
[ -z "$extra" ] || fail "unexpected installed files: $extra"

if [ -x "$prefix/bin/vantrel" ]; then
    bash "$here/docs_example_check.sh" "$prefix/bin/vantrel" "$repo" || fail "the installed binary's example run"
fi

# The installed map runs away from the build (its Graphviz plugins found)
# and writes the site and the database.
if [ -x "$prefix/bin/vantrel-map" ]; then
    out=$prefix/map-run
    if ! "$prefix/bin/vantrel-map" -C "$repo/map/tests/database/COPYLIB" -o "$out/site" --db "$out/map.db" \
        "$repo/map/tests/database/SRC" >"$prefix/map-log" 2>&1; then
        fail "the installed vantrel-map: $(head -c 300 "$prefix/map-log")"
    fi
    [ -f "$out/site/index.html" ] && [ -f "$out/site/map.json" ] && [ -s "$out/map.db" ] ||
        fail "the installed vantrel-map wrote no site or database"
    "$prefix/bin/vantrel-map" --help | grep -q '^  vantrel-map impact ' || fail "the installed vantrel-map's --help"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "installed binaries and manual pages work"
