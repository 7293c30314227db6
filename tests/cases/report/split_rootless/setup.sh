# Writes the generated sources: fixed format, CR LF line ends.
code() { printf '       %s\r\n' "$1"; }
stmt() { printf '           %s\r\n' "$1"; }
note() { printf '      *%s\r\n' "$1"; }
head() { code 'IDENTIFICATION DIVISION.'; code "PROGRAM-ID. $1."; code 'PROCEDURE DIVISION.'; }

# 181 entries, none of them the root's child: the first procedure line is a
# statement, so X is a section of its own that nothing performs.
{
    head RL
    stmt "DISPLAY 'START'."
    note ' X UNREACHED'
    code 'X SECTION.'
    for i in $(seq -f %03g 1 180); do stmt "PERFORM T$i."; done
} >RL.CBL
