       IDENTIFICATION DIVISION.
       PROGRAM-ID. UNUSED1.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM A-PROC.
           STOP RUN.
      * A TITLE
       A-PROC SECTION.
           EXIT.
      * S-PROC TITLE
       S-PROC SECTION.
           PERFORM B-PROC.
      * B TITLE
       B-PROC SECTION.
           EXIT.
