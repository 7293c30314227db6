      * “ñ‚ÌCPY
       01  REC PIC X.
