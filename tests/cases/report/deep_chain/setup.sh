# Writes the generated sources: fixed format, CR LF line ends.
code() { printf '       %s\r\n' "$1"; }
stmt() { printf '           %s\r\n' "$1"; }
note() { printf '      *%s\r\n' "$1"; }
head() { code 'IDENTIFICATION DIVISION.'; code "PROGRAM-ID. $1."; code 'PROCEDURE DIVISION.'; }

# DEEP: the root performs C001, each section the next, up to C899: 900
# entries, a full table, drawn in split mode.
{
    head DEEP
    code 'MAIN SECTION.'; stmt 'PERFORM C001.'; stmt 'STOP RUN.'
    for i in $(seq 1 898); do
        printf -v this 'C%03d' "$i"; printf -v next 'C%03d' $((i + 1))
        code "$this SECTION."; stmt "PERFORM $next."
    done
    code 'C899 SECTION.'; stmt 'EXIT.'
} >DEEP.CBL
# DEEPU: C001 to C900, nothing performs C001: 900 entries, the whole chain
# drawn in the unused-section chapter as one tree 900 levels deep.
{
    head DEEPU
    stmt "DISPLAY 'START'."
    for i in $(seq 1 899); do
        printf -v this 'C%03d' "$i"; printf -v next 'C%03d' $((i + 1))
        code "$this SECTION."; stmt "PERFORM $next."
    done
    code 'C900 SECTION.'; stmt 'EXIT.'
} >DEEPU.CBL
# CHAIN: the root and 179 entries, C001 to C179: still a single tree.
{
    head CHAIN
    code 'MAIN SECTION.'; stmt 'PERFORM C001.'; stmt 'STOP RUN.'
    for i in $(seq 1 178); do
        printf -v this 'C%03d' "$i"; printf -v next 'C%03d' $((i + 1))
        code "$this SECTION."; stmt "PERFORM $next."
    done
    code 'C179 SECTION.'; stmt 'EXIT.'
} >CHAIN.CBL
