       IDENTIFICATION DIVISION.
       PROGRAM-ID. PGM.
       ENVIRONMENT DIVISION.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
                                                                 COPY ABCDEFGH.
       PROCEDURE DIVISION.
           STOP RUN.
