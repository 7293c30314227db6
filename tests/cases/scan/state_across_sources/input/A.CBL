       PROGRAM-ID. A.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM A-1.
      * A ONE
       A-1 SECTION.
      *@OPEN
      * LEFT OPEN
