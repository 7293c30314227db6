// Pins the bytes of every console and document text of the program: each is
// compared with its readable form, converted to code page 932 here.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdio>
#include <string>

#include "common/doc_writer.h"
#include "common/texts.h"
#include "report/texts.h"
#include "scan/texts.h"
#include "scan/copy_members.h"
#include "tests/unit/byte_dump.h"
#include "tests/unit/run_pieces.h"

namespace {

// UTF-8 -> CP932; fails the test when a character has no CP932 form.
std::string cp932(const std::string& utf8) {
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = iconv_open("CP932", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "no CP932 converter on this system";
    // EXPECT only records the failure, and ASSERT cannot be used in a function that returns a
    // value, so the return is made by hand before the bad descriptor could be used.
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    std::string in = utf8;
    // Ample room: ASCII stays one byte, and a three-byte UTF-8 kana or kanji becomes two bytes, or
    // one if it is half-width. Running out of room would make iconv fail just as an unconvertible
    // character does.
    std::string out(in.size() * 2 + 16, '\0');
    char* from = &in[0];
    size_t from_left = in.size();
    char* to = &out[0];
    size_t to_left = out.size();
    // iconv moves both pointers and lowers both counts as it goes, and returns -1 as a size_t on
    // failure. The counts it leaves behind are what the resize below relies on.
    size_t done = iconv(cd, &from, &from_left, &to, &to_left);
    EXPECT_NE(done, static_cast<size_t>(-1)) << "cannot convert " << utf8;
    iconv_close(cd);
    // to_left is the unused room, so the difference is the number of bytes written. For
    // TEXT_SOURCE_LABEL, 18 UTF-8 bytes give a room of 52, 12 bytes are written and 40 are left.
    out.resize(out.size() - to_left);
    return out;
}

struct text_case {
    const char* name;
    std::string bytes;
    std::string readable;  // UTF-8
};

// Format texts are compared unexpanded, so their conversions such as %s and %d are pinned with the
// wording. A changed text needs its readable form here changed as well.
TEST(texts, are_cp932_forms_of_their_readable_text) {
    // The readable column has to reach cp932() as UTF-8, so this source must stay in that
    // encoding.
    const text_case cases[] = {
        // driver
        {"TEXT_SOURCE_LABEL", TEXT_SOURCE_LABEL, "コボルソース"},
        {"TEXT_DOCUMENT_LABEL", TEXT_DOCUMENT_LABEL, "ドキュメント"},
        {"TEXT_BANNER", TEXT_BANNER,
         "vantrel COBOLソース解析 Ver1.00.00 Copyright (c) 2026 the vantrel authors\n"},
        {"TEXT_USAGE", TEXT_USAGE,
         "\n"
         "Syntax:  vantrel [-I dir][-T[HIT|IBM]] [files...]\n"
         "\n"
         "Options:\n"
         "    [-C dirname]   .. COPYﾘﾌﾞdirname   (CurrentDir)\n"
         "    [-O filename]  .. Output file name (*.TXT)\n"
         "    [-T[HIT|IBM]]  .. ﾀｰｹﾞｯﾄ           (MF_COBOL2)\n"
         "    [-M]           .. DEBUG用ｺﾒﾝﾄ出力\n"
         "    [-!]           .. COPYLIB ｵｰﾌﾟﾝｴﾗｰMSG STOP!\n"
         "    [-?]           .. HELP\n"},
        {"FORMAT_REMARKS", FORMAT_REMARKS,
         "\nRemarks:\n    PERFORM MAX    .. %d 件\n    SECTION MAX    .. %d 件\n"},
        {"FORMAT_PROGRESS", FORMAT_PROGRESS, "処理中：%s('%s') → %s('%s')\n"},
        // The document's name comes in two pieces (prefix and rest).
        {"FORMAT_CANNOT_OPEN", FORMAT_CANNOT_OPEN, "%s('%s%s')がオープン出来ません。\n"},
        {"FORMAT_OPEN_FAILED", FORMAT_OPEN_FAILED, "%s(OPEN):"},
        {"FORMAT_WRITE_FAILED", FORMAT_WRITE_FAILED, "%s(WRITE):"},
        {"TEXT_TITLE_OPEN", TEXT_TITLE_OPEN, "@TITLE="},
        {"FORMAT_BAD_OPTION", FORMAT_BAD_OPTION, "Undefine option %s\n\n"},
        {"FORMAT_BAD_DIR_LETTER", FORMAT_BAD_DIR_LETTER, "Undefine option %c\n"},
        {"FORMAT_BAD_DIR_OPTION", FORMAT_BAD_DIR_OPTION, "Undefine option %s\n"},
        {"default_doc_name", default_doc_name, "VANTREL$.TXT"},
        // scan
        {"TEXT_PERFORM_TABLE_OVER", TEXT_PERFORM_TABLE_OVER, "PERFORM TABLE OVER"},
        {"TEXT_SECTION_TABLE_OVER", TEXT_SECTION_TABLE_OVER, "SECTION TABLE OVER"},
        {"FORMAT_TABLE_OVERFLOW", FORMAT_TABLE_OVERFLOW, "\nOver Pointer ( %s ):"},
        {"TEXT_PARTS_HEADING", TEXT_PARTS_HEADING,
         "\n\n--<< 部品表 >>----------------------------------------\n"},
        {"TEXT_DATA_HEADING", TEXT_DATA_HEADING, " DATA-DIVISION\n"},
        {"TEXT_PROCEDURE_HEADING", TEXT_PROCEDURE_HEADING, " PROCEDURE-DIVISION\n"},
        {"TEXT_DATA_SECTION_OPEN", TEXT_DATA_SECTION_OPEN, "  "},
        {"TEXT_DATA_SECTION_CLOSE", TEXT_DATA_SECTION_CLOSE, "-SECTION\n"},
        {"FORMAT_DEBUG_COMMENT", FORMAT_DEBUG_COMMENT, "?COMMENT=========>%s,%s\n"},
        {"FORMAT_DEBUG_SECTION", FORMAT_DEBUG_SECTION, "?SECTION=========>%s\n"},
        {"FORMAT_DEBUG_HEADER_DESC", FORMAT_DEBUG_HEADER_DESC, "?SECTION_TABLE(%d)==>%s,%s\n"},
        {"FORMAT_DEBUG_G_DESC", FORMAT_DEBUG_G_DESC, "?SECTION-TABLE(%d)==>%s,%s\n"},
        {"FORMAT_DEBUG_PERFORM", FORMAT_DEBUG_PERFORM, "?PERFORM===(%2d)==>%s,%s\n"},
        {"FORMAT_DEBUG_INLINE_PERFORM", FORMAT_DEBUG_INLINE_PERFORM, "?内PERFORM=======>%s,%s\n"},
        {"FORMAT_DEBUG_CALL", FORMAT_DEBUG_CALL, "?CALL============>%s,%s\n"},
        {"FORMAT_OPEN_MEMBER_FAILED", FORMAT_OPEN_MEMBER_FAILED, "%s(OPEN):"},
        {"TEXT_PARTS_LINE_OPEN", TEXT_PARTS_LINE_OPEN, "      ["},
        {"TEXT_PARTS_LINE_MIDDLE", TEXT_PARTS_LINE_MIDDLE, "]          | "},
        {"TEXT_COPY_MEMBER_LABEL", TEXT_COPY_MEMBER_LABEL, "コピー句ファイル"},
        // report
        {"FORMAT_PARTS_COUNT", FORMAT_PARTS_COUNT, "部品表 (%d lines)\n"},
        {"TEXT_TREE_LABEL", TEXT_TREE_LABEL, "モジュール・ツリー"},
        {"TEXT_TREE_HEADING", TEXT_TREE_HEADING,
         "\n\n--<< モジュール・ツリー>>-------------------------------\n"},
        {"TEXT_UNUSED_LABEL", TEXT_UNUSED_LABEL, "未使用ＳＥＣＴＩＯＮ"},
        {"TEXT_UNUSED_HEADING", TEXT_UNUSED_HEADING,
         "--<< 未使用ＳＥＣＴＩＯＮ >>--------------------------------\n"},
        {"FORMAT_CHAPTER_COUNT", FORMAT_CHAPTER_COUNT, " (%d lines)\n"},
        {"FORMAT_DEBUG_PERFORM_ENTRY", FORMAT_DEBUG_PERFORM_ENTRY, "?***(%3d)**'%s','%s',%c\n"},
        {"FORMAT_DEBUG_SECTION_ENTRY", FORMAT_DEBUG_SECTION_ENTRY, "?==(%3d)=='%s','%s'\n"},
        {"TEXT_TREE_DESC_OPEN", TEXT_TREE_DESC_OPEN, "     ("},
        {"TEXT_TREE_DESC_CLOSE", TEXT_TREE_DESC_CLOSE, ")"},
        {"TEXT_UNUSED_ENTRY_OPEN", TEXT_UNUSED_ENTRY_OPEN, "      ("},
        {"TEXT_UNUSED_ENTRY_CLOSE", TEXT_UNUSED_ENTRY_CLOSE, ")\n"},
    };
    for (const text_case& c : cases) {
        std::string expected = cp932(c.readable);
        // EXPECT lets the loop go on, so one run names every text that differs and shows both byte
        // forms.
        EXPECT_EQ(c.bytes, expected) << c.name << "\n  bytes    " << escaped(c.bytes) << "\n  expected "
                                     << escaped(expected);
    }
}

// The parts line as the program writes it from its pieces: the name padded
// to eight bytes, a longer one as it is.
TEST(texts, parts_lines_as_written) {
    run_pieces run;
    // The brackets round the description are part of the argument. Those round the name come from
    // the fixed pieces, which is why the second line has none after the bar.
    write_parts_line(*run.doc, "TOKUI", "[\x93\xBE\x88\xD3\x90\xE6]");
    write_parts_line(*run.doc, "'LONGMEMBER'", "");
    // "TOKUI" gets three blanks to reach eight bytes, while 'LONGMEMBER' with its quotes has
    // twelve and is not cut. The empty description leaves the blank after the bar in place. Lines
    // end in CR LF in the document, although the pinned texts hold a plain LF.
    EXPECT_EQ(run.document_bytes(), cp932("      [TOKUI   ]          | [得意先]\r\n"
                                          "      ['LONGMEMBER']          | \r\n"))
        << escaped(run.document_bytes());
}

TEST(texts, usage_has_its_columns) {
    // The ".." of every option line stands in columns 20 and 21; the
    // half-width katakana take one byte each.
    std::string usage = TEXT_USAGE;
    int option_lines = 0;
    // Each hit is the LF before an option line, so at + 1 is that line's first byte. The ++at
    // moves past the hit; without it the same one would be found for ever.
    for (size_t at = 0; (at = usage.find("\n    [", at)) != std::string::npos; ++at) {
        // Offset 19 is column 20 counted from one: "    [-C dirname]" takes 16 bytes and three
        // blanks follow it.
        EXPECT_EQ(usage.substr(at + 1 + 19, 2), "..") << usage.substr(at + 1, 30);
        ++option_lines;
    }
    // Without the count the test would also pass if the search matched no line at all.
    EXPECT_EQ(option_lines, 6);
    // The three half-width characters are one byte each here. The literal is split after \xDE
    // because the 'd' of "dirname" is a hex digit and would be read as part of the escape.
    EXPECT_NE(usage.find("COPY\xD8\xCC\xDE" "dirname"), std::string::npos);
}

}  // namespace
