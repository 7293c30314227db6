      * Šg’£Žq‚¾‚¯
       01  REC PIC X.
