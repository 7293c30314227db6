// The structure scan's texts, as CP932 bytes, the readable form beside each.
#pragma once

#define TEXT_PERFORM_TABLE_OVER "PERFORM TABLE OVER"
#define TEXT_SECTION_TABLE_OVER "SECTION TABLE OVER"
#define FORMAT_TABLE_OVERFLOW "\nOver Pointer ( %s ):"

// "\n\n--<< 部品表 >>----------------------------------------\n"
#define TEXT_PARTS_HEADING                                                     \
    "\n\n--<< \x95\x94\x95i\x95\\ >>----------------------------------------\n"
#define TEXT_DATA_HEADING " DATA-DIVISION\n"
#define TEXT_PROCEDURE_HEADING " PROCEDURE-DIVISION\n"
// A data section's line: "  " + its name + "-SECTION\n".
#define TEXT_DATA_SECTION_OPEN "  "
#define TEXT_DATA_SECTION_CLOSE "-SECTION\n"

#define FORMAT_DEBUG_COMMENT "?COMMENT=========>%s,%s\n"
#define FORMAT_DEBUG_SECTION "?SECTION=========>%s\n"
#define FORMAT_DEBUG_HEADER_DESC "?SECTION_TABLE(%d)==>%s,%s\n"
#define FORMAT_DEBUG_G_DESC "?SECTION-TABLE(%d)==>%s,%s\n"
#define FORMAT_DEBUG_PERFORM "?PERFORM===(%2d)==>%s,%s\n"
// "?内PERFORM=======>%s,%s\n"
#define FORMAT_DEBUG_INLINE_PERFORM "?\x93\xE0PERFORM=======>%s,%s\n"
#define FORMAT_DEBUG_CALL "?CALL============>%s,%s\n"

#define FORMAT_OPEN_MEMBER_FAILED "%s(OPEN):"
// A parts line: "      [" + the member's name padded with blanks to
// parts_name_width bytes + "]          | " + its title + "\n".
#define TEXT_PARTS_LINE_OPEN "      ["
#define TEXT_PARTS_LINE_MIDDLE "]          | "
constexpr unsigned parts_name_width = 8;
// "コピー句ファイル"
#define TEXT_COPY_MEMBER_LABEL "\x83R\x83s\x81[\x8B\xE5\x83t\x83@\x83" "C\x83\x8B"
