       01  WRONG-KEYS PIC X.
