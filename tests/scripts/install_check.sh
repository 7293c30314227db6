#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: the
# binary in bin/ and the manual page in share/man/man1/, the page identical
# to doc/vantrel.1. Then runs the installed binary on the bundled example and
# checks the run against the README (docs_example_check.sh).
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

[ -x "$prefix/bin/vantrel" ] || fail "no executable bin/vantrel under the prefix"
page=$prefix/share/man/man1/vantrel.1
if [ ! -f "$page" ]; then
    fail "no manual page share/man/man1/vantrel.1 under the prefix"
elif ! cmp -s "$repo/doc/vantrel.1" "$page"; then
    fail "the installed manual page differs from doc/vantrel.1"
fi
# Nothing is installed beside the binary and the page.
extra=$(cd "$prefix" && find . -type f ! -path ./bin/vantrel ! -path ./share/man/man1/vantrel.1 | sort)
[ -z "$extra" ] || fail "unexpected installed files: $extra"

if [ -x "$prefix/bin/vantrel" ]; then
    bash "$here/docs_example_check.sh" "$prefix/bin/vantrel" "$repo" || fail "the installed binary's example run"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "installed binary and manual page work"
