       PROGRAM-ID. LINES.
      *
      *X
      *#HIDDEN
      /PAGE TITLE
      *@BLOCK START
      *  KEEP  ,AS IS ***
      *#NOT COPIED
      *@end
      *@END   
      * AFTER BLOCK *
      *(TAG) TAGGED TEXT
      *(ONLY)
      *****************
      *SKIP1
      * SKIP2
      *SKIP3
      *EJECT
       PROCEDURE DIVISION.
       MAIN SECTION.
      D    PERFORM DEBUG-A.
      d    PERFORM DEBUG-B.
      #    PERFORM HASH-P.
      @    PERFORM AT-P.
      /    PERFORM SLASH-P.
       A-SEC SECTION.
      *@LIST
           PERFORM IN-BLOCK.
      *?QUESTION LINE
      *@END
      * PENDING ONE
      -    'DEF' TO WK-A.
       B-SEC SECTION.
           PERFORM A-SEC.
