# Generates the large source P.CBL of the row named by $1.
python3 - "$1" <<'PY'
import sys
row = sys.argv[1]
head = ['       PROGRAM-ID. P.', '       PROCEDURE DIVISION.', '       MAIN SECTION.']
if row.startswith('perform_table_'):
    # 899 distinct PERFORMs, then the statement of the row.
    last = {'perform_table_899': [],
            'perform_table_full_new': ['           PERFORM Q900.'],
            'perform_table_full_repeat': ['           PERFORM Q1.'],
            'perform_table_full_call': ["           CALL 'Q900'."]}[row]
    lines = head + ['           STOP RUN.', '       X SECTION.']
    lines += ['           PERFORM Q%d.' % n for n in range(1, 900)] + last
else:
    # 500 or 501 sections, described by a comment before the first header or
    # by a G comment after each.
    count = 500 if '_500_' in row else 501
    if row.endswith('_header'):
        lines = head + ['      * D'] + ['       P SECTION.'] * count
    else:
        lines = head + ['       P SECTION.', '      *G D', '           EXIT.'] * count
open('P.CBL', 'wb').write(''.join(l + '\r\n' for l in lines).encode('cp932'))
PY
