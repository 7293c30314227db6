       IDENTIFICATION DIVISION.
       PROGRAM-ID. BOTH.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM A-PROC.
           STOP RUN.
      * A-PROC REACHED
       A-PROC SECTION.
           EXIT.
      * S1 FIRST PERFORMER
       S1 SECTION.
           PERFORM B-PROC.
      * S2 SECOND PERFORMER
       S2 SECTION.
           PERFORM C-PROC.
      * LONE ONE
       LONE SECTION.
      * G LONE TWO
           EXIT.
       NODESC SECTION.
           EXIT.
       B-PROC SECTION.
           PERFORM C-PROC.
      * C-PROC SHARED TAIL
       C-PROC SECTION.
           EXIT.
