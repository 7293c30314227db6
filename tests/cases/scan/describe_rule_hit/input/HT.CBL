       PROGRAM-ID. HT.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM A-SEC.
       A-SEC SECTION.
      *GCOL8 HIDDEN
      * G IN COLUMN 9
           EXIT.
