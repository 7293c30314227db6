# Directories named like the members (git keeps no empty ones).
mkdir CUSTMAST other DIRM DIRM.CPY DIRM.CBL
