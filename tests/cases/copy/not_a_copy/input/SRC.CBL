       IDENTIFICATION DIVISION.
       PROGRAM-ID. PGM.
       ENVIRONMENT DIVISION.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
           copy CUSTMAST.
           COPY
               CUSTMAST.
      *    COPY CUSTMAST.
      D    COPY CUSTMAST.
      /    COPY CUSTMAST.
       01  RECOPY CUSTMAST.
       01  COPY-A PIC X.
       PROCEDURE DIVISION.
           STOP RUN.
