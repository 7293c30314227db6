       PROGRAM-ID. H4.
       PROCEDURE DIVISION.
       START-PARA.
           PERFORM S-1.
       S-1 SECTION.
           EXIT.
