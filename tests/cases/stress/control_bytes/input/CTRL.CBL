       IDENTIFICATION DIVISION.
       PROGRAM-ID. CTRL.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM A-1	.
           PERFORM B-1.	
           PERFORM	HIDDEN-T.
           PERFORM C-1X.
           PERFORM D-1.
           PERFORM E-1.
           STOP RUN.
      *	TAB NOTE
       F-1 SECTION.
           EXIT.
      * CR NOTE
       G-1 SECTION.
           EXIT.
      *RS US NOTE
       H-1 SECTION.
           EXIT.
       I-1	SECTION.
           PERFORM J-1.
      	    PERFORM K-1.
