      * Ø‚ç‚ê‚È‚¢–¼‘O
       01  REC PIC X.
