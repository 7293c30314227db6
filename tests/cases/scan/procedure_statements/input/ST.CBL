       PROGRAM-ID. ST.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM A-PROC THRU A-EXIT.
           PERFORM B-PROC UNTIL X = 1.
           PERFORM 3 TIMES
               DISPLAY 'X'
           END-PERFORM.
           PERFORM WITH TEST AFTER UNTIL X = 1
           END-PERFORM
           PERFORM UNTIL X = 1
           END-PERFORM
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 9
           END-PERFORM
           IF X = 1 PERFORM
               C-PROC
           END-IF
           PERFORM D-PROC PERFORM E-PROC.
           PERFORM A-PROC.
           CALL 'SUBA' USING X.
           CALL WK-PROG USING X.
           PERFORM F-PROC CALL 'SUBB'.
           CALL 'SUBC' PERFORM G-PROC.
           perform lower-p.
       X-SEC SECTION. PERFORM H-PROC.
       X-PARA.
           PERFORM A-PROC.
           PERFORM a-proc.
           CALL A-PROC.
           MOVE ' SECTION' TO WK-A.
           PERFORM Z-PROC.
