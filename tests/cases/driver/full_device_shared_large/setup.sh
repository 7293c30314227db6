# A verbatim comment block of about 200 KB: the document fills while the
# source is scanned.
awk 'BEGIN {
    printf "000100 IDENTIFICATION DIVISION.\r\n000200*@\r\n"
    for (i = 0; i < 3000; i++) printf "000300*%064d\r\n", i
    printf "000400*@END\r\n"
}' >BIG.CBL
