       IDENTIFICATION DIVISION.
       PROGRAM-ID. TIDY.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM A100.
           PERFORM A200.
           PERFORM A300.
           PERFORM B10.
           PERFORM C10.
           STOP RUN.
      *A100
       A100 SECTION.
           EXIT.
      *A200                                                                      X
       A200 SECTION.
           EXIT.
      *A300   MAIN  TITLE                                                  Z
       A300 SECTION.
      * G A300 AGAIN
           EXIT.
      *B100 LOOP
       B10 SECTION.
           EXIT.
      *X C10 LATER
       C10 SECTION.
           EXIT.
