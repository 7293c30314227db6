       PROGRAM-ID. H1.
       PROCEDURE DIVISION USING WK-A
           PERFORM NOT-REC WK-B
           CALL 'NOTREC'
                            WK-C.
       MAIN SECTION.
           PERFORM M-1.
       M-1 SECTION.
           EXIT.
