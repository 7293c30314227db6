       IDENTIFICATION DIVISION.
       PROGRAM-ID. FIRST.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM F1.
           PERFORM SHARED.
           STOP RUN.
      * F1 FIRST ONE
       F1 SECTION.
           PERFORM F2.
      * SHARED DESCRIBED IN FIRST
       SHARED SECTION.
           EXIT.
      * LONELY IN FIRST
       LONELY SECTION.
           EXIT.
