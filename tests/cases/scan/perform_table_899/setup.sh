# Generates the large source of this case.
python3 - <<'PY'
lines = ['       PROGRAM-ID. P.', '       PROCEDURE DIVISION.', '       MAIN SECTION.',
         '           STOP RUN.', '       X SECTION.']
lines += ['           PERFORM Q%d.' % n for n in range(1, 900)]
lines += []
open('P.CBL', 'wb').write(''.join(l + '\r\n' for l in lines).encode('cp932'))
PY
