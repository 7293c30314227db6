       IDENTIFICATION DIVISION.
       PROGRAM-ID. SELF.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM X.
           STOP RUN.
       X SECTION.
           PERFORM P.
           PERFORM X.
           PERFORM Q.
       P SECTION.
           EXIT.
       Q SECTION.
           EXIT.
