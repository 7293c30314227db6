      * ‹ŒŒ`Ž®
       01  REC PIC X.
