      * Šg’£ŽqCBL
       01  REC PIC X.
