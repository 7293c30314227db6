       IDENTIFICATION DIVISION.
       PROCEDURE DIVISION.
           PERFORM A-PROC.
       A-PROC SECTION.
           PERFORM B-PROC.
       B-PROC SECTION.
           EXIT.
