       IDENTIFICATION DIVISION.
       PROGRAM-ID. PIECES.
       ENVIRONMENT DIVISION.
           DISPLAY 'D'.                                                                                                                                                                                                                                    COPY NOTCOPIED.
           DISPLAY 'E'.                                                                                                                                                                                                                           COPY CUTMEMBER.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       PROCEDURE DIVISION.
       MAIN SECTION.
           MOVE 0 TO WK-A.                                                                                                                                                                                                                              PERFORM HIDDEN-P.
           MOVE 1 TO WK-B.                                                                                                                                                                                                                    PERFORM CUT-TARGET-REST.
           MOVE 2 TO WK-C.                                                                                                                                                                                                                          PERFORM ABŠ¿CDEF PERFORM LEAD-SPLIT.
           STOP RUN.                                                                                                                                                                                                                                           000000* SECOND PIECE NOTE                                                                                                                                                                                                                                             P-TWO SECTION.
                                                                                                                                                                                           PERFORM FAR-TARGET.
           PERFORM P-THREE.                                                                                                                                                                                                                                           P-THREE SECTION.                     
           PERFORM P-FOUR.                                                                                                                                                                                                                                    *
           PERFORM P-FIVE.                                                                                                                                                                                                                                    Z       P-FIVE SECTION.                                                                                                                                                                                                                                        Z
       P-SIX                                                                                                                                                                                                                                               SECTION.
           PERFORM P-SEVEN.
