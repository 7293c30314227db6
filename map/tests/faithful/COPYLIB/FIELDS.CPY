           05  F-1 PIC X.
