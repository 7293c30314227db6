// The driver's console and document texts, as CP932 bytes. The readable form
// of each stands beside it.
#pragma once

// "コボルソース"
#define TEXT_SOURCE_LABEL "\x83R\x83{\x83\x8B\x83\\\x81[\x83X"
// "ドキュメント"
#define TEXT_DOCUMENT_LABEL "\x83h\x83L\x83\x85\x83\x81\x83\x93\x83g"

// "vantrel COBOLソース解析 Ver1.00.00 Copyright (c) 2026 the vantrel authors\n"
#define TEXT_BANNER                                                            \
    "vantrel COBOL\x83\\\x81[\x83X\x89\xF0\x90\xCD Ver1.00.00"                 \
    " Copyright (c) 2026 the vantrel authors\n"

// Usage; the katakana are half-width, one byte each.
#define TEXT_USAGE                                                             \
    "\n"                                                                       \
    "Syntax:  vantrel [-I dir][-T[HIT|IBM]] [files...]\n"                      \
    "\n"                                                                       \
    "Options:\n"                                                               \
    /* "    [-C dirname]   .. COPYﾘﾌﾞdirname   (CurrentDir)" */                 \
    "    [-C dirname]   .. COPY\xD8\xCC\xDE" "dirname   (CurrentDir)\n"        \
    "    [-O filename]  .. Output file name (*.TXT)\n"                         \
    /* "    [-T[HIT|IBM]]  .. ﾀｰｹﾞｯﾄ           (MF_COBOL2)" */                  \
    "    [-T[HIT|IBM]]  .. \xC0\xB0\xB9\xDE\xAF\xC4           (MF_COBOL2)\n"   \
    /* "    [-M]           .. DEBUG用ｺﾒﾝﾄ出力" */                               \
    "    [-M]           .. DEBUG\x97p\xBA\xD2\xDD\xC4\x8Fo\x97\xCD\n"          \
    /* "    [-!]           .. COPYLIB ｵｰﾌﾟﾝｴﾗｰMSG STOP!" */                     \
    "    [-!]           .. COPYLIB \xB5\xB0\xCC\xDF\xDD\xB4\xD7\xB0MSG STOP!\n" \
    "    [-?]           .. HELP\n"

// "\nRemarks:\n    PERFORM MAX    .. %d 件\n    SECTION MAX    .. %d 件\n"
#define FORMAT_REMARKS                                                         \
    "\nRemarks:\n    PERFORM MAX    .. %d \x8C\x8F\n"                          \
    "    SECTION MAX    .. %d \x8C\x8F\n"

// "処理中：%s('%s') → %s('%s')\n"
#define FORMAT_PROGRESS "\x8F\x88\x97\x9D\x92\x86\x81" "F%s('%s') \x81\xA8 %s('%s')\n"

// "%s('%s%s')がオープン出来ません。\n": the name comes in two pieces, a
// prefix and a rest, so that a name too long to hold can still be shown.
#define FORMAT_CANNOT_OPEN                                                     \
    "%s('%s%s')\x82\xAA\x83I\x81[\x83v\x83\x93\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81" "B\n"

#define FORMAT_OPEN_FAILED "%s(OPEN):"
#define FORMAT_WRITE_FAILED "%s(WRITE):"
// The title line is "@TITLE=" + the source name + "\n".
#define TEXT_TITLE_OPEN "@TITLE="
#define FORMAT_BAD_OPTION "Undefine option %s\n\n"
#define FORMAT_BAD_DIR_LETTER "Undefine option %c\n"
#define FORMAT_BAD_DIR_OPTION "Undefine option %s\n"
