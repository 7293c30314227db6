      * ’Z‚¢–¼‘O
       01  REC PIC X.
