       01  K-REC PIC X.
