       01  NT-REC PIC X.
