# The two sources without a PROCEDURE DIVISION header of no_header_two_documents.
cp "$CASE_DIR/../no_header_two_documents/input/"*.CBL .
