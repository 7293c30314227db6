       IDENTIFICATION DIVISION.
       PROGRAM-ID. REVERSE.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM A-PROC.
           STOP RUN.
       A-PROC SECTION.
           EXIT.
      * S2 PERFORMED BY S1
       S2 SECTION.
           PERFORM C-PROC.
      * S1 PERFORMS S2
       S1 SECTION.
           PERFORM S2.
      * LONE NOBODY CALLS
       LONE SECTION.
           EXIT.
