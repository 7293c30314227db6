# A.TXT leads to the full device; BIG.CBL is a verbatim comment block of
# about 200 KB, so that the document fills while the source is scanned.
ln -s /dev/full A.TXT
awk 'BEGIN {
    printf "000100 IDENTIFICATION DIVISION.\r\n000200*@\r\n"
    for (i = 0; i < 3000; i++) printf "000300*%064d\r\n", i
    printf "000400*@END\r\n"
}' >BIG.CBL
