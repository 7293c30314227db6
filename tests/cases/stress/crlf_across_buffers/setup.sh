# About 540 KB of CR LF lines laid out so that the CR LF pairs fall across
# every power-of-two offset from 128 on (4 KiB, 64 KiB, 128 KiB, 256 KiB and
# so on, the usual sizes of a read buffer): in the first half the CR is the
# last byte before such an offset, in the second half the first byte after
# it. Each line ends in the word of its PERFORM, so a CR left in the line
# would show as a callee of its own.
python3 - <<'PY'
def line(text):
    return text + b'\r\n'
out = b''.join(line(t) for t in (b'       IDENTIFICATION DIVISION.', b'       PROGRAM-ID. CRLF.',
                                 b'       PROCEDURE DIVISION.', b'       MAIN SECTION.'))
def pad_to(out, residue):  # a code line that makes the next one start at residue mod 128
    need = (residue - len(out) - 2) % 128
    while need < 16:
        need += 128
    return out + line(b'           EXIT.'.ljust(need - 1) + b'Z')
def region(out, count):
    for n in range(count):
        word = b' PERFORM SAME-ONE.' if n % 2 == 0 else b' PERFORM SAME-TWO.'
        out += line(word.rjust(126))
    return out
out = pad_to(out, 1)       # CR at 127 mod 128
out = region(out, 2100)
out = pad_to(out, 2)       # CR at 0 mod 128
start = len(out)
out = region(out, 2100)
assert (start + 126) % 128 == 0 and len(out) > 2 * 262144
open('CRLF.CBL', 'wb').write(out)
PY
