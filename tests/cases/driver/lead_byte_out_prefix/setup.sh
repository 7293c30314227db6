# -OOUT<81>/: the lead byte 0x81 stands alone before "/", so the value is a
# directory prefix. OUT<81> is a link to OUTDIR, where the document is checked.
mkdir OUTDIR
ln -s OUTDIR "$(printf 'OUT\201')"
