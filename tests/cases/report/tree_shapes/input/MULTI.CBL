       IDENTIFICATION DIVISION.
       PROGRAM-ID. MULTI.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM S1.
           PERFORM S2.
           CALL 'SUBPRG'.
           STOP RUN.
      * S1 FIRST PART
       S1 SECTION.
           PERFORM S3.
      * S2
       S2 SECTION.
           PERFORM S3.
      * S3 COMMON PART
       S3 SECTION.
           PERFORM S4.
      * S4 LAST STEP
       S4 SECTION.
      * G SECOND DESCRIPTION
           EXIT.
