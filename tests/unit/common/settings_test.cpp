// The option parser's settings and the base-name walk of document naming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run.h"
#include "common/settings.h"

namespace {

// A command line and the settings it must leave behind. Rows with result -1 list settings too,
// namely what was already set when parsing stopped: -M, -V, -G expects debug 1 but no_title 0.
struct option_case {
    std::vector<std::string> args;  // after the program name
    int result;                     // -1 or 0
    int debug, copy_stop, no_title, target, single;
    const char* copy_dir;
    const char* out_spec;
};

TEST(parse_options, sets_the_run_settings) {
    // An -O text ending in a backslash, a slash or a colon expects single 0, while other texts,
    // the empty one included, expect 1; so a directory given after -OALL.LST turns single back to
    // 0. The -CLIB row expects failure and still "LIB" in copy_dir: the text is already stored
    // when the option is refused.
    const option_case cases[] = {
        {{}, 0, 0, 0, 0, target_mf_cobol2, 0, "", ""},
        {{"A.CBL", "/X", "B"}, 0, 0, 0, 0, target_mf_cobol2, 0, "", ""},
        {{"-Mxyz"}, 0, 1, 0, 0, target_mf_cobol2, 0, "", ""},
        {{"-m", "-g", "-!"}, 0, 1, 1, 1, target_mf_cobol2, 0, "", ""},
        {{"-TIBM"}, 0, 0, 0, 0, target_ibm, 0, "", ""},
        {{"-THIT"}, 0, 0, 0, 0, target_hit, 0, "", ""},
        {{"-ti", "-th"}, 0, 0, 0, 0, target_hit, 0, "", ""},      // the last one wins
        {{"-TH", "A.CBL", "-Ti"}, 0, 0, 0, 0, target_ibm, 0, "", ""},
        {{"-OOUT\\"}, 0, 0, 0, 0, target_mf_cobol2, 0, "", "OUT\\"},
        {{"-oD:"}, 0, 0, 0, 0, target_mf_cobol2, 0, "", "D:"},
        {{"-OOUT/"}, 0, 0, 0, 0, target_mf_cobol2, 0, "", "OUT/"},
        {{"-OALL.LST"}, 0, 0, 0, 0, target_mf_cobol2, 1, "", "ALL.LST"},
        {{"-O"}, 0, 0, 0, 0, target_mf_cobol2, 1, "", ""},
        {{"-OALL.LST", "-OOUT\\"}, 0, 0, 0, 0, target_mf_cobol2, 0, "", "OUT\\"},
        {{"-OOUT\\", "-OALL"}, 0, 0, 0, 0, target_mf_cobol2, 1, "", "ALL"},
        {{"-CLIB\\", "-cA:"}, 0, 0, 0, 0, target_mf_cobol2, 0, "A:", ""},
        {{"-CLIB/"}, 0, 0, 0, 0, target_mf_cobol2, 0, "LIB/", ""},
        {{"-?"}, -1, 0, 0, 0, target_mf_cobol2, 0, "", ""},
        {{"-M", "-V", "-G"}, -1, 1, 0, 0, target_mf_cobol2, 0, "", ""},  // nothing after the help request
        {{"-G", "-Z", "-M"}, -1, 0, 0, 1, target_mf_cobol2, 0, "", ""},  // nor after a bad option
        {{"-T"}, -1, 0, 0, 0, target_mf_cobol2, 0, "", ""},
        {{"-TI", "-TX"}, -1, 0, 0, 0, target_ibm, 0, "", ""},
        {{"-CLIB"}, -1, 0, 0, 0, target_mf_cobol2, 0, "LIB", ""},
        {{"-"}, -1, 0, 0, 0, target_mf_cobol2, 0, "", ""},
    };
    for (const option_case& c : cases) {
        settings set;
        // The parser takes writable char pointers and the row is const, so the arguments are
        // copied. The program name goes in before any pointer is taken, because a later insert
        // could move the strings.
        std::vector<std::string> storage = c.args;
        storage.insert(storage.begin(), "vantrel");
        std::vector<char*> argv;
        for (std::string& s : storage) argv.push_back(&s[0]);
        // Ends the array as a real argv ends; the count passed below is storage.size() and leaves
        // this null out.
        argv.push_back(nullptr);
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        int result = parse_options(set, console_sink{}, static_cast<int>(storage.size()), argv.data());
        // Any negative result counts as -1 and any other as 0, so the rows don't depend on the
        // exact value of a success.
        EXPECT_EQ(result < 0 ? -1 : 0, c.result) << line;
        if (c.result == 0) {
            EXPECT_GE(result, 0) << line;
        }
        EXPECT_EQ(static_cast<int>(set.debug_flag), c.debug) << line;
        EXPECT_EQ(static_cast<int>(set.copy_stop_flag), c.copy_stop) << line;
        EXPECT_EQ(static_cast<int>(set.no_title_flag), c.no_title) << line;
        EXPECT_EQ(static_cast<int>(set.target), c.target) << line;
        EXPECT_EQ(static_cast<int>(set.single_document), c.single) << line;
        EXPECT_STREQ(set.copy_dirs[0], c.copy_dir) << line;
        // One directory is expected in every row: without -C it is the empty text, and a second -C
        // replaces the first instead of adding to it.
        EXPECT_EQ(set.copy_dir_count, 1) << line;
        EXPECT_STREQ(set.out_spec, c.out_spec) << line;
    }
}

struct base_case {
    const char* name;
    const char* base;
};

TEST(find_base_name, last_component_up_to_its_first_dot) {
    // In the row with bytes 95 5C 5C 41, the first 5C is the partner of lead byte 95 and only the
    // second separates, which leaves "A". A dot in a directory name, as in SRC.V2, does not end
    // the base.
    const base_case cases[] = {
        {"PROG.CBL", "PROG"},
        {"PROG", "PROG"},
        {"PROG.V1.CBL", "PROG"},
        {"C:\\WORK\\PROG.V2.CBL", "PROG"},
        {"..\\SRC\\PROG.CBL", "PROG"},
        {"A:PROG", "PROG"},
        {"SRC/PROG.CBL", "PROG"},
        {"/abs/dir.d/PROG.CBL", "PROG"},
        {"SRC.V2\\PROG", "PROG"},
        {".CBL", ""},
        {"PROG.", "PROG"},
        {"DIR\\", ""},
        {"", ""},
        // The second byte of "ソ" and of "表" is a "\" byte; it belongs to
        // its character and separates nothing.
        {"\x83\\\x81[\x83X.CBL", "\x83\\\x81[\x83X"},
        {"SRC\\\x94\x84\x95\\.CBL", "\x94\x84\x95\\"},
        {"\x95\\\\A.CBL", "A"},
        // A lead byte before "/", ":" or "." stands alone.
        {"SRC\x81/A.CBL", "A"},
        {"A\x81:B.CBL", "B"},
        {"A\x81.CBL", "A\x81"},
        {"A\x81", "A\x81"},
    };
    for (const base_case& c : cases) {
        const char* start = nullptr;
        // No row has a base of 99 bytes, so a length that was never written cannot pass as a right
        // answer.
        size_t length = 99;
        find_base_name(c.name, &start, &length);
        EXPECT_EQ(std::string(start, length), c.base) << c.name;
    }
}

}  // namespace
