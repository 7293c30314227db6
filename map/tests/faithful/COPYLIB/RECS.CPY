      * ÉåÉRÅ[Éh
       01  R-REC.
           COPY FIELDS.
