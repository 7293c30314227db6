# The folders of the 4095-byte names, and a source at the end of one.
mkdir -p "${DEEP}EEEEEEEEE/" "${DEEP}EE"
cp A.CBL "${DEEP}EE/LONGNAME.CBL"
