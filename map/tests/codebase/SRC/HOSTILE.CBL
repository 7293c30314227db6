000100 IDENTIFICATION DIVISION.
000200 PROGRAM-ID. '<script>alert(1)</script>'.
000300*    <script>window.__pwned=3</script>
000400 ENVIRONMENT DIVISION.
000500 DATA DIVISION.
000600 WORKING-STORAGE SECTION.
000700     COPY '../../x"&amp;'.
000800 01  WK-A            PIC X.
000900 LINKAGE SECTION.
001000 PROCEDURE DIVISION.
001100 MAIN-PROC SECTION.
001200     PERFORM </textarea><b>.
001300     PERFORM X<&>.
001400     CALL 'javascript:alert(1)'.
001500     CALL 'SUB01'.
001600     STOP RUN.
001700*    T <img src=x onerror="window.__pwned=1"> & 'quote' "dq"
001800 </textarea><b> SECTION.
001900     PERFORM X<&>.
002000     EXIT.
002100*    T </script><script>window.__pwned=2</script> end
002200 X<&> SECTION.
002300     EXIT.
