       PROGRAM-ID. H5.
       PROCEDURE DIVISION.                                              H5000020
           PERFORM A-1.
       B-SEC SECTION.
           EXIT.
