      *    ûü MEMBER TITLE ú±
       01  M1-REC PIC X(10).
