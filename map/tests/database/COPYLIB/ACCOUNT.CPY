      * ACCOUNT RECORD
       01  ACCOUNT-REC.
           05  ACC-NO PIC 9(8).
