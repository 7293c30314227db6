      * (ú±) ú@TAGGED ûü
       01  M2-REC PIC X(10).
