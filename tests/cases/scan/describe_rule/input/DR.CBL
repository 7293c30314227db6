       PROGRAM-ID. DR.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM A-SEC.
           PERFORM B-SEC.
           PERFORM C-SEC.
           PERFORM D-SEC.
       A-SEC SECTION.
      * PLAIN NOTE
      *G FIRST G
      *G SECOND G
           EXIT.
       B-SEC SECTION.
           EXIT.
      *G AFTER STATEMENT
       C-SEC SECTION.
      *g lower case
      *  G FRAMED
           EXIT.
       D-SEC SECTION.
      *@VERB
      *G IN BLOCK
      *@END
      *(T) G AFTER TAG
           EXIT.
