// The report's texts, as CP932 bytes, the readable form beside each.
#pragma once

// "部品表 (%d lines)\n"
#define FORMAT_PARTS_COUNT "\x95\x94\x95i\x95\\ (%d lines)\n"
// "モジュール・ツリー"
#define TEXT_TREE_LABEL "\x83\x82\x83W\x83\x85\x81[\x83\x8B\x81" "E\x83" "c\x83\x8A\x81["
// "\n\n--<< モジュール・ツリー>>-------------------------------\n"
#define TEXT_TREE_HEADING                                                      \
    "\n\n--<< " TEXT_TREE_LABEL ">>-------------------------------\n"
// "未使用ＳＥＣＴＩＯＮ"
#define TEXT_UNUSED_LABEL "\x96\xA2\x8Eg\x97p\x82r\x82" "d\x82" "b\x82s\x82h\x82n\x82m"
// "--<< 未使用ＳＥＣＴＩＯＮ >>--------------------------------\n"
#define TEXT_UNUSED_HEADING                                                    \
    "--<< " TEXT_UNUSED_LABEL " >>--------------------------------\n"
#define FORMAT_CHAPTER_COUNT " (%d lines)\n"

#define FORMAT_DEBUG_PERFORM_ENTRY "?***(%3d)**'%s','%s',%c\n"
#define FORMAT_DEBUG_SECTION_ENTRY "?==(%3d)=='%s','%s'\n"
// A tree line's description is "     (" + the description + ")"; the line
// of an unperformed section is its name + "      (" + its description + ")\n".
#define TEXT_TREE_DESC_OPEN "     ("
#define TEXT_TREE_DESC_CLOSE ")"
#define TEXT_UNUSED_ENTRY_OPEN "      ("
#define TEXT_UNUSED_ENTRY_CLOSE ")\n"
