       PROGRAM-ID. ONE.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM O-1.
      * ONE DESC
       O-1 SECTION.
           EXIT.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. TWO.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM T-1.
