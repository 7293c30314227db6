       PROGRAM-ID. Q.
      *@NOTE
      *?HIDDEN WITHOUT DEBUG
      * SHOWN
      *@END
      * PLAIN
       PROCEDURE DIVISION.
