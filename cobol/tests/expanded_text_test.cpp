#include "cobol/expanded_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cobol/reading.h"
#include "cobol/tests/fixtures.h"

namespace {

using cobol_test::lines;

// The expanded text as "FILE:LINE TEXT" a token, blank-separated.
std::string expanded(const std::string& source, const std::map<std::string, std::string>& members) {
    cobol_test::table_lookup lookup(members);
    cobol::reading_run run(lookup, {}, {});
    cobol::diagnostic_list diagnostics(50);
    std::string out;
    for (const auto& t : cobol::expanded_tokens(run, "S.CBL", source, diagnostics)) {
        if (!out.empty()) out += ' ';
        out += run.files.name(t.where.file) + ":" + std::to_string(t.where.line) + " " + std::string(t.text);
    }
    return out;
}

TEST(expanded_tokens, members_replacing_and_replace_with_the_places_read_from) {
    struct row {
        std::string source;
        std::map<std::string, std::string> members;
        std::string expected;
    };
    const row rows[] = {
        // The COPY statement leaves no mark; the member's tokens name its file and lines.
        {lines({"       01 A.", "       COPY M REPLACING ==:X:== BY ==B==."}), {{"M", "\n       05 :X:-1.\n"}},
         "S.CBL:1 01 S.CBL:1 A S.CBL:1 . M.CPY:2 05 M.CPY:2 B-1 M.CPY:2 ."},
        // REPLACE acts on copied text too, and goes with its statement.
        {lines({"       REPLACE ==K== BY ==L==.", "       COPY M.", "       MOVE K TO Y."}), {{"M", "       05 K.\n"}},
         "M.CPY:1 05 M.CPY:1 L M.CPY:1 . S.CBL:3 MOVE S.CBL:3 L S.CBL:3 TO S.CBL:3 Y S.CBL:3 ."},
        // A literal continued on the next line is one token, its first part
        // running to column 72.
        {lines({"       DISPLAY \"AB", "      -    \"CD\"."}), {},
         "S.CBL:1 DISPLAY S.CBL:1 \"AB" + std::string(54, ' ') + "CD\" S.CBL:2 ."},
        // A missing member copies nothing; the rest reads on.
        {lines({"       COPY NONE.", "       01 Z."}), {}, "S.CBL:2 01 S.CBL:2 Z S.CBL:2 ."},
    };
    for (const row& r : rows) EXPECT_EQ(expanded(r.source, r.members), r.expected) << r.source;
}

// The procedures read_source finds stand in the expanded text where their
// headers say: both take the same steps to the text.
TEST(expanded_tokens, hold_the_headers_read_source_finds) {
    cobol_test::table_lookup lookup({{"PROCS", lines({"       PART-B SECTION.", "       STEP-B.", "           EXIT."})}});
    cobol::reading_run run(lookup, {}, {});
    const std::string source =
        lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. P.", "       PROCEDURE DIVISION.",
               "       REPLACE ==STEP-X== BY ==STEP-A==.", "       PART-A SECTION.", "       STEP-X.",
               "           PERFORM STEP-B.", "       COPY PROCS."});
    const auto facts = cobol::read_source(run, "S.CBL", source);
    cobol::diagnostic_list diagnostics(50);
    const auto tokens = cobol::expanded_tokens(run, "S.CBL", source, diagnostics);
    ASSERT_EQ(facts.programs.size(), 1u);
    ASSERT_EQ(facts.programs[0].procedures.size(), 4u);
    for (const auto& h : facts.programs[0].procedures) {
        bool found = false;
        for (const auto& t : tokens)
            found = found || (t.text == h.name && t.where.file == h.header.file && t.where.line == h.header.line);
        EXPECT_TRUE(found) << h.name;
    }
    EXPECT_EQ(facts.programs[0].procedures[1].name, "STEP-A");
}

}  // namespace
