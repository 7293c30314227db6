# Two copy members of 10 MiB random bytes (fixed seed) with neither "*" nor
# 0x1A: no line of BIN1.CPY is a comment, so it has no title and the whole
# member is read. BIN2.CPY holds the same bytes with one comment line put in
# after 9.5 MiB, which is its title.
python3 - <<'PY'
import random
rng = random.Random(4242)
values = bytes(b for b in range(256) if b not in (0x2a, 0x1a))
size = 10 * 1024 * 1024
table = bytes(values[b % len(values)] for b in range(256))
data = rng.randbytes(size).translate(table)
open('BIN1.CPY', 'wb').write(data)
at = size - size // 20
title = '\r\n000100* 深い位置の題名\r\n'.encode('cp932')
open('BIN2.CPY', 'wb').write(data[:at] + title + data[at + len(title):])
PY
