# Names that differ from the COPY statements in case, made here
# so that the checkout never depends on a case-blind file system.
mv lower.cpy custmast.cpy
mv bare_lower bare
mv c3 cust.cpy
mv c1 Cust.cpy
mv c2 cUST.CPY
mv k_right "$(printf '\203Ab.cpy')"
mv k_wrong "$(printf '\203aB.CPY')"
mv k_wrong2 "$(printf '\203aZ.CPY')"
