      * ディレクトリの次
       01  REC PIC X.
