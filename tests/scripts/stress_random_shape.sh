#!/usr/bin/env bash
# stress_random_shape.sh VANTREL
# Files of random bytes over the whole byte range (fixed seeds), three per
# run, in the default, IBM and HIT dialects, with and without -M. What such
# a file yields in detail (verbatim blocks, comment debug lines) is not worked
# out here; what must hold is the shape: exit status 0, nothing on standard
# error, the console lines of three sources, each document beginning with its
# title line and ending with the module tree chapter (its heading and an
# empty root line, for later sources too), the parts-list count equal
# to the lines before the tree, and every line feed written as CR LF.
set -u
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIPPED: this test needs python3 to make its input, and python3 is not on PATH"
    exit 77
fi
bin=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

python3 - <<'PY' || exit 1
import random
# 0x1A would end the file at its first occurrence; R3 keeps it, late.
for name, seed in (('R1.BIN', 9101), ('R2.BIN', 9102), ('R3.BIN', 9103)):
    rng = random.Random(seed)
    data = bytearray(rng.getrandbits(8) for _ in range(1024 * 1024))
    if name != 'R3.BIN':
        data = data.replace(b'\x1a', b'\x1b')
    else:
        head = data[:900 * 1024].replace(b'\x1a', b'\x1b')
        data = head + data[900 * 1024:]
    # The shape below holds only without these; a seed that gives one must
    # be changed, not the expectation.
    for word in (b' PROCEDURE ', b' COPY ', b' DATA ', b' ENVIRONMENT '):
        assert word not in data, (name, word)
    open(name, 'wb').write(bytes(data))
PY

fail=0
for options in "" "-M" "-TI" "-TI -M" "-TH -M"; do
    rm -f R?.TXT
    # shellcheck disable=SC2086
    "$bin" $options R1.BIN R2.BIN R3.BIN >stdout 2>stderr
    status=$?
    OPTIONS="$options" STATUS="$status" python3 - <<'PY' || fail=1
import os, sys
label = 'run with options "%s"' % os.environ['OPTIONS']
problems = []
if os.environ['STATUS'] != '0':
    problems.append('exit status %s' % os.environ['STATUS'])
if open('stderr', 'rb').read():
    problems.append('standard error not empty')
j = lambda s: s.encode('cp932')
tree_head = j('\r\n\r\n--<< モジュール・ツリー>>' + '-' * 31 + '\r\n')
expected_out = j('vantrel COBOLソース解析 Ver1.00.00 Copyright (c) 2026 the vantrel authors\n')
for name in ('R1', 'R2', 'R3'):
    doc = open(name + '.TXT', 'rb').read()
    if not doc.startswith(b'@TITLE=' + name.encode() + b'.BIN\r\n'):
        problems.append(name + '.TXT does not begin with its title line')
    ending = tree_head + b'\r\n'
    if not doc.endswith(ending):
        problems.append(name + '.TXT does not end with the tree chapter: %r' % doc[-80:])
    if doc.count(b'\n') != doc.count(b'\r\n'):
        problems.append(name + '.TXT has a line feed without CR')
    before = doc[:len(doc) - len(ending)]
    if tree_head in before:
        problems.append(name + '.TXT has a second tree heading')
    expected_out += j("処理中：コボルソース('%s.BIN') → ドキュメント('%s.TXT')\n" % (name, name))
    expected_out += j('部品表 (%d lines)\n' % before.count(b'\n'))
    expected_out += j('モジュール・ツリー (2 lines)\n')
    expected_out += j('未使用ＳＥＣＴＩＯＮ (0 lines)\n')
out = open('stdout', 'rb').read()
if out != expected_out:
    problems.append('standard output differs:\n  expected %r\n  actual   %r' % (expected_out, out))
for p in problems:
    print('FAIL (%s): %s' % (label, p))
sys.exit(1 if problems else 0)
PY
done
[ "$fail" = 0 ] && echo ok
exit "$fail"
