      * ˆá‚¤êŠ
       01  REC PIC X.
