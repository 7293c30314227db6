       IDENTIFICATION DIVISION.
       PROGRAM-ID. HDRLESS2.
       ENVIRONMENT DIVISION.
      * ’è‹`‚¾‚¯‚ÌƒvƒƒOƒ‰ƒ€
       DATA DIVISION.
       FILE SECTION.
       01  WK-B PIC X.
