// The rules every finished document keeps, as the fuzz target checks them,
// on documents written here: a rule that misreads a document reports a
// finding that is none, and one that reads too little lets a fault pass.
#include <gtest/gtest.h>

#include <string>

#include "fuzz/fuzz_relations.h"
#include "report/texts.h"
#include "scan/texts.h"

namespace {

// A document of one program, with -M's table dumps, its lines CR LF.
std::string document(const std::string& dumps, const std::string& tree, const std::string& unused) {
    std::string text = "@TITLE=T.CBL\n" + dumps + TEXT_TREE_HEADING + tree;
    if (!unused.empty()) text += std::string("\n\n\n") + TEXT_UNUSED_HEADING + unused;
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

const char* rules(const std::string& doc) { return check_document_rules({doc.data(), doc.size()}, nullptr); }

TEST(document_rules, cases) {
    const std::string perform = "?***(  0)**'','MAIN',0\n?***(  1)**'MAIN','A-PROC',0\n";
    struct row {
        const char* what;
        std::string doc;
        const char* want;  // nullptr: the rules hold
    } rows[] = {
        {"a described tree line and an unperformed section",
         document(perform + "?==(  0)=='A-PROC','desc a'\n?==(  1)=='B-PROC','desc b'\n",
                  "MAIN\n A-PROC     (desc a)\n", "B-PROC      (desc b)\n"),
         nullptr},
        // The SECTION dump's name holds the PERFORM dump's marker "**'".
        {"a section name holding **'",
         document(perform + "?==(  0)=='A-PROC','desc a'\n?==(  1)=='S**'UM-PROC','desc s'\n",
                  "MAIN\n A-PROC     (desc a)\n", "S**'UM-PROC      (desc s)\n"),
         nullptr},
        // A description that holds the unused entry's opener "      (" and
        // the tree's "     (": the first after the name is the line's own.
        {"descriptions holding the openers",
         document(perform + "?==(  0)=='A-PROC','x      (y'\n?==(  1)=='B-PROC','u     (v'\n",
                  "MAIN\n A-PROC     (x      (y)\n", "B-PROC      (u     (v)\n"),
         nullptr},
        {"a description for a name the SECTION table lacks",
         document(perform, "MAIN\n A-PROC     (desc a)\n", ""),
         "document: a description shown not exactly for the SECTION table's names"},
        {"a described name shown without its description",
         document(perform + "?==(  0)=='A-PROC','desc a'\n", "MAIN\n A-PROC\n", ""),
         "document: a description shown not exactly for the SECTION table's names"},
        {"another description than the entry's",
         document(perform + "?==(  0)=='A-PROC','desc a'\n", "MAIN\n A-PROC     (desc x)\n", ""),
         "document: a description is not its SECTION entry's"},
        {"a tree name that no PERFORM entry calls",
         document(perform, "MAIN\n A-PROC\n Z-PROC\n", ""),
         "document: a module tree name is no callee of the PERFORM table"},
    };
    for (const row& r : rows) {
        const char* got = rules(r.doc);
        EXPECT_STREQ(got, r.want) << r.what;
    }
}

// The counts: a comment line shown by -M that begins as the parts list's
// heading does ("--<< ") is a text of its own, not a heading.
TEST(document_rules, counts_with_a_comment_like_a_heading) {
    const std::string perform = "?***(  0)**'','MAIN',0\n?***(  1)**'MAIN','A-PROC',0\n";
    const std::string parts = std::string(TEXT_PARTS_HEADING) + "[M       ]\n--<< NOTE\n";
    const std::string doc = document(parts + perform, "MAIN\n A-PROC\n", "");
    // The title, the heading, the part, the comment, the two dump lines.
    const int counts[] = {6, 3, 0};
    EXPECT_STREQ(check_document_rules({doc.data(), doc.size()}, counts), nullptr);
    const int two_headings[] = {4, 3, 0};
    EXPECT_STREQ(check_document_rules({doc.data(), doc.size()}, two_headings),
                 "document: the parts-list count is not its lines");
}

}  // namespace
