      * Šg’£Žq•t‚«
       01  REC PIC X.
