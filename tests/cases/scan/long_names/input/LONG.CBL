       PROGRAM-ID. PROG-AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.
       PROCEDURE DIVISION.
       MAIN SECTION.
           PERFORM L31-XXXXXXXXXXXXXXXXXXXXXXXXXXX.
           PERFORM L32-YYYYYYYYYYYYYYYYYYYYYYYYYYYY.
           PERFORM DB-ZZZZZZZZZZZZZZZZZZZZZZZZZZZŠ¿.
           PERFORM D2-ZZZZZZZZZZZZZZZZZZZZZZZZZZŠ¿.
           CALL 'KKKKKKKKKKKKKKKKKKKKKKKKKKKŠ¿'.
           PERFORM SSŠ¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿.
      * DESC-DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDŠ¿TAIL
       L32-YYYYYYYYYYYYYYYYYYYYYYYYYYYY SECTION.
           PERFORM L31-XXXXXXXXXXXXXXXXXXXXXXXXXXX.
       SSŠ¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿Š¿ SECTION.
      *GHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH
           EXIT.
