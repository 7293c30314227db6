# Two files of 1 MiB random bytes (fixed seeds) drawn from every byte value
# except the blank, "@" and 0x1A: no keyword can match (each one is searched
# with a blank around it), no verbatim block can open and the whole file is
# read. NUL, CR, LF, lead bytes, "*" comment lines and 0x1E/0x1F all occur.
python3 - <<'PY'
import random
values = bytes(b for b in range(256) if b not in (0x20, 0x40, 0x1a))
for name, seed in (('RAND1.BIN', 7001), ('RAND2.BIN', 7002)):
    rng = random.Random(seed)
    data = bytes(rng.choice(values) for _ in range(1024 * 1024))
    open(name, 'wb').write(data)
PY
