       PROGRAM-ID. H2.
       PROCEDURE DIVISION.                                              H2000010
       MAIN SECTION.
           PERFORM A-1.
       B-SEC SECTION.
           PERFORM C-1.
