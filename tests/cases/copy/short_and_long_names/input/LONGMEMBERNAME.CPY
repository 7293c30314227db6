      * ’·‚¢–¼‘O
       01  REC PIC X.
