# Generates the large source of this case.
python3 - <<'PY'
lines = ['       PROGRAM-ID. P.', '       PROCEDURE DIVISION.', '       MAIN SECTION.']
lines += ['      * D'] + ['       P SECTION.'] * 501
open('P.CBL', 'wb').write(''.join(l + '\r\n' for l in lines).encode('cp932'))
PY
