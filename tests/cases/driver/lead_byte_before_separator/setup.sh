# SRC<81>/A.CBL, LIB<81>/MEM.CPY and A<81>:B.CBL: a lead byte 0x81 right
# before "/" and ":", which no CP932 character takes as its second byte.
src=$(printf 'SRC\201')
lib=$(printf 'LIB\201')
mkdir "$src" "$lib"
mv A.CBL "$src/"
mv MEM.CPY "$lib/"
mv B.CBL "$(printf 'A\201:B.CBL')"
