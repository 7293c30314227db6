# Sourced by the tests that need a file the binary cannot read. The tests
# may run as root, for whom chmod 000 stops nothing, so the binary then runs
# as an unprivileged user through setpriv. Sets the array `run` (the command
# prefix) and exits with 77 (skipped) when no such run is possible.
#   needs: $bin (the binary); call: require_unreadable FILE
run=()
if [ "$(id -u)" = 0 ]; then
    if ! command -v setpriv >/dev/null; then
        echo "running as root without setpriv: cannot make a file unreadable"; exit 77
    fi
    run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    if ! "${run[@]}" test -x "$bin"; then
        echo "the binary is not reachable for an unprivileged user"; exit 77
    fi
fi

# Skips the test when FILE (mode 000) is still readable for the run.
require_unreadable() {
    if "${run[@]}" cat "$1" >/dev/null 2>&1; then
        echo "$1 is readable after chmod 000: cannot test"; exit 77
    fi
}
