# Writes the generated sources: fixed format, CR LF line ends.
code() { printf '       %s\r\n' "$1"; }
stmt() { printf '           %s\r\n' "$1"; }
note() { printf '      *%s\r\n' "$1"; }
head() { code 'IDENTIFICATION DIVISION.'; code "PROGRAM-ID. $1."; code 'PROCEDURE DIVISION.'; }

# Root performs A, B and C; A performs B; B performs T001..Tn; C performs D.
split_source() {
    head "$1"
    code 'MAIN SECTION.'; stmt 'PERFORM A.'; stmt 'PERFORM B.'; stmt 'PERFORM C.'; stmt 'STOP RUN.'
    code 'A SECTION.'; stmt 'PERFORM B.'
    code 'B SECTION.'
    for i in $(seq -f %03g 1 "$2"); do stmt "PERFORM T$i."; done
    code 'C SECTION.'; stmt 'PERFORM D.'
}
split_source SP180 174 >SP180.CBL   # 180 entries, the root counted
split_source SP181 175 >SP181.CBL   # 181 entries
