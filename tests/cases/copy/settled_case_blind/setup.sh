# Names that differ only in case, made here so that the checkout never
# depends on a case-blind file system. The library is then left to settle
# (both timestamps two seconds old), so that its listing is kept and the
# later lookups of the run are answered from the kept index; the documents
# go to out/, so the library stays unchanged.
mv lib/c1 lib/Cust.cpy
mv lib/c2 lib/cUST.CPY
mv lib/c3 lib/cust.CPY
mv lib/k1 "lib/$(printf 'kana\203A.cpy')"
mv lib/k2 "lib/$(printf 'KANA\203a.CPY')"
mkdir out
sleep 2.5
