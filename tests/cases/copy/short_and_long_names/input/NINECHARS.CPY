      * ‹ã•¶Žš
       01  REC PIC X.
