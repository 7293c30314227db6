      * STILL IN BLOCK
      *@END
      *G FROM A
       PROGRAM-ID. B.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM B-1.
