#!/usr/bin/env bash
# Checks a manual page: groff renders it with every warning enabled and
# reports nothing, mandoc's lint finds nothing (when mandoc is there), and
# the rendered page documents every option, dialect and exit status.
# Exits 77 (CTest: skipped) when groff is not installed.
#
#   docs_man_check.sh doc/vantrel.1
#   docs_man_check.sh doc/vantrel-map.1 VANTREL-MAP   (its options from --help)
set -u
page=$1
map=${2:-}
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! command -v groff >/dev/null 2>&1; then
    echo "groff not found: manual page check skipped"
    exit 77
fi
[ -f "$page" ] || { echo "FAIL: no manual page $page"; exit 1; }

# The page is ASCII, so it renders alike on every device and locale, the
# C locale's ascii device of man included.
if LC_ALL=C grep -qn '[^ -~]' "$page"; then
    fail "the page holds bytes outside printable ASCII:"
    LC_ALL=C grep -n '[^ -~]' "$page" | head -n 5
fi

for device in ps ascii utf8; do
    if ! warnings=$(groff -man -ww -z -T"$device" "$page" 2>&1) || [ -n "$warnings" ]; then
        fail "groff -man -ww -z -T$device reports:"
        echo "$warnings" | head -n 20
    fi
done

if command -v mandoc >/dev/null 2>&1; then
    if ! lint=$(mandoc -Tlint -Wstyle "$page" 2>&1) || [ -n "$lint" ]; then
        fail "mandoc -Tlint reports:"
        echo "$lint" | head -n 20
    fi
else
    echo "mandoc not found: lint skipped"
fi

# What the page must tell, looked up in the rendered text.
text=$(groff -man -Tascii -P-c -P-b -P-u "$page" 2>/dev/null)
section() {
    # The body of one section: from its heading to the next heading.
    printf '%s\n' "$text" | awk -v h="$1" '/^[A-Z]/ { on = ($0 == h) ; next } on'
}
# Each option of a --help text (its forms, as "-C,--copy-dir") stands at
# the start of a tag line in the section heading.
documented_options() {
    local heading=$1 help=$2 body form
    body=$(section "$heading")
    for form in $(printf '%s\n' "$help" | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' ' '); do
        [ "$form" = -h ] || [ "$form" = --help ] && [ "$heading" != OPTIONS ] && continue
        printf '%s\n' "$body" | grep -qE -- "^ +([^ ]+, )*$form( |,|$)" ||
            fail "option $form is not described under $heading"
    done
}

if [ -n "$map" ]; then
    for heading in NAME SYNOPSIS DESCRIPTION OPTIONS OUTPUTS DATABASE IMPACT DIFF "EXIT STATUS" EXAMPLES; do
        printf '%s\n' "$text" | grep -qx "$heading" || fail "no section $heading"
    done
    help=$("$map" --help) || fail "$map --help failed"
    # --help names the commands on a map.json.
    for command in impact diff; do
        printf '%s\n' "$help" | grep -qE "^  vantrel-map $command " || fail "--help does not name the command $command"
    done
    documented_options OPTIONS "$help"
    documented_options IMPACT "$("$map" impact --help)"
    documented_options DIFF "$("$map" diff --help)"
    statuses=$(section "EXIT STATUS")
    for status in 0 1 2 3; do
        printf '%s\n' "$statuses" | grep -qE "^ +$status +[A-Z]" || fail "exit status $status is not described"
    done
    for table in sources programs sections paragraphs performs calls copies members files file_uses sql_tables \
        table_uses; do
        section DATABASE | grep -qw -- "$table" || fail "table $table is not named under DATABASE"
    done
else
    for heading in NAME SYNOPSIS DESCRIPTION OPTIONS DIALECTS "EXIT STATUS" "HOST BEHAVIOUR" LIMITS EXAMPLES \
        "VIEWING CP932 OUTPUT"; do
        printf '%s\n' "$text" | grep -qx "$heading" || fail "no section $heading"
    done
    options=$(section OPTIONS)
    for option in -Cdir/ -Odir/ -Oname -TI -TH -M -G '-!' '-?' -V; do
        printf '%s\n' "$options" | grep -qE -- "^ +([^ ]+, )*$(printf '%s' "$option" | sed 's/[?!]/\\&/g')( |,|$)" ||
            fail "option $option is not described under OPTIONS"
    done
    statuses=$(section "EXIT STATUS")
    for status in 0 1 3 4 8 255; do
        printf '%s\n' "$statuses" | grep -qE "^ +$status +[A-Z]" || fail "exit status $status is not described"
    done
    dialects=$(section DIALECTS)
    for dialect in MF_COBOL2 IBM HIT; do
        printf '%s\n' "$dialects" | grep -qE "^ +$dialect( |$)" || fail "dialect $dialect is not described"
    done
    printf '%s\n' "$text" | grep -q 'iconv -f CP932 -t UTF-8' || fail "no iconv example"

fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "manual page renders without warnings"
