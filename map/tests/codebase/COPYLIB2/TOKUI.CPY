000100*    shadowed by COPYLIB1
000200 01  X PIC X.
