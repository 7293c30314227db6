# A source of 10 MiB that is one physical line: no line feed anywhere. It
# arrives in reads of 255 bytes, so each 255-byte piece is a line of its own.
# Keywords stand at the piece ends: one cut between pieces (never found), one
# whose word the piece end cuts short. The last piece has 160 bytes.
python3 - <<'PY'
def piece(text, tail=b''):
    body = text.encode('ascii')
    p = body + b' ' * (255 - len(body) - len(tail)) + tail
    assert len(p) == 255, (text, len(p))
    return p

fill = piece('           MOVE ALL \'Z\' TO WK-FILL-AREA.', b' ' + b'Z' * 150)
head = [piece('       IDENTIFICATION DIVISION.'),
        piece('       PROGRAM-ID. BIGLINE.'),
        piece('       PROCEDURE DIVISION.'),
        piece('       MAIN SECTION.'),            # absorbed into the root
        piece('           PERFORM LOOP-A.'),
        piece('      * FIRST LOOP')]              # LOOP-A's description
cycle = [piece('       LOOP-A SECTION.'),
         piece('           MOVE 1 TO WK-X.', b' PERFORM'),       # keyword cut off
         piece(' LOST-ONE.    DISPLAY 1.', b' PERFORM SPLIT-NA'), # word cut short
         piece('ME.         DISPLAY 2.', b' X-SECT'),            # " SECTION" cut
         piece('ION.       PERFORM LOOP-B.'),
         fill, fill, fill,
         piece('       LOOP-B SECTION.'),
         piece('           PERFORM LOOP-A.')]
body = b''.join(head)
cycles = (10 * 1024 * 1024 - len(body)) // (255 * len(cycle))
body += b''.join(cycle) * cycles + fill * 4
last = b' PERFORM TAIL-END'
last = b' ' * (160 - len(last)) + last
body += last
assert len(body) == 10 * 1024 * 1024, len(body)
assert b'\n' not in body and b'\x1a' not in body
open('BIGLINE.CBL', 'wb').write(body)
PY
