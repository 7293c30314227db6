      * “ñ‚ÌCBL
       01  REC PIC X.
