      * ‹¤’ÊƒGƒŠƒA
       01  MEM-A PIC X.
