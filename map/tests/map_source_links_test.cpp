// The links of a source page from records made by hand: PERFORM and GO TO
// targets by name and section, COPY to the member, CALL to the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "map/source_links.h"

namespace {

// An empty section makes the record a section itself, so procedure("S1", "", 10) is a section and
// procedure("P", "S1", 11) a paragraph in it. The position is always in file 0, the program's own
// source.
vmap::procedure_fact procedure(const std::string& name, const std::string& section, int line) {
    vmap::procedure_fact p;
    p.name = name;
    p.section = section;
    p.is_section = section.empty();
    p.at = {0, line};
    return p;
}

// The source is the first entry of the file list, which is what lets a position {0, n} mean line n
// of it. Files a test pushes later take the next indexes.
vmap::program_data reader(const std::string& source, const std::string& id) {
    vmap::program_data p;
    p.source = source;
    p.program_name = id;
    p.dialect = "default";
    p.entries.push_back({"", id, vmap::entry_kind::root});
    p.faithful.present = true;
    p.faithful.files = {source};
    return p;
}

TEST(source_links, procedures_by_name_section_and_qualifier) {
    vmap::faithful_program f;
    f.procedures = {procedure("S1", "", 10), procedure("P", "S1", 11), procedure("S2", "", 20),
                    procedure("P", "S2", 21), procedure("Q", "S2", 22)};
    const vmap::procedure_finder find(f);
    struct {
        const char* name;
        const char* from;
        int line;  // 0: none
    } cases[] = {
        {"S2", "S1", 20},    {"p", "S1", 11},        {"P", "Q", 21},  // a paragraph of the statement's own section
        {"P", "", 11},       {"P OF S2", "S1", 21},  {"P IN s1", "Q", 11},
        {"P OF S9", "S1", 0}, {"NONE", "S1", 0},
    };
    for (const auto& c : cases) {
        const vmap::procedure_fact* p = find.find(c.name, c.from);
        EXPECT_EQ(p ? p->at.line : 0, c.line) << c.name << " from " << c.from;
    }
}

TEST(source_links, perform_go_to_copy_and_call_of_the_file_readers) {
    vmap::program_data a = reader("src/A.CBL", "A");
    // The member becomes file 1 of the program, the file that the last PERFORM below names with
    // {1, 2}.
    a.faithful.files.push_back("lib/M.CPY");
    a.faithful.procedures = {procedure("MAIN", "", 3), procedure("DONE", "", 9)};
    a.faithful.performs = {{"DONE", "", "once", "MAIN", {0, 4}}, {"MAIN", "DONE", "once", "MAIN", {0, 5}},
                           {"NOWHERE", "", "once", "MAIN", {0, 6}}, {"DONE", "", "once", "", {1, 2}}};
    a.faithful.go_tos = {{{"DONE"}, false, "MAIN", {0, 7}}};
    vmap::copy_record copy;
    copy.member = "M";
    copy.at = {0, 2};
    copy.file = "lib/M.CPY";
    copy.outcome = "read";
    a.faithful.copies = {copy};
    vmap::part_entry part;
    part.member = "M";
    part.file = "lib/M.CPY";
    part.found = true;
    a.parts = {part};
    vmap::call_record call;
    call.target = "B";
    call.literal = true;
    call.from = "MAIN";
    call.at = {0, 8};
    vmap::call_record unknown = call;
    unknown.target = "NOPROG";
    a.faithful.calls = {call, unknown};
    vmap::program_data b = reader("src/B.CBL", "B");
    const vmap::code_base cb = vmap::build_code_base({a, b});
    const vmap::cp932_converter c;
    const vmap::source_link_index index(cb);
    const std::string page = cb.text_files[0].page;
    std::string got;
    for (const vmap::source_link& l : vmap::source_links(cb, index, 0, c))
        got += std::to_string(l.line) + " " + l.word + " " + l.href + "\n";
    EXPECT_EQ(got, "2 M " + cb.members[0].page + "\n" + "4 DONE " + page + "#L9\n" + "5 MAIN " + page + "#L3\n" +
                       "5 DONE " + page + "#L9\n" + "7 DONE " + page + "#L9\n" + "8 B " + cb.pages[1] + "\n");
    // The member's page: the PERFORM on its line 2 leads into the source.
    ASSERT_EQ(cb.text_files[1].path, "lib/M.CPY");
    const std::vector<vmap::source_link> member = vmap::source_links(cb, index, 1, c);
    // Stops the test here on a wrong count, since member[0] is read next.
    ASSERT_EQ(member.size(), 1u);
    EXPECT_EQ(member[0].line, 2);
    EXPECT_EQ(member[0].href, page + "#L9");
}

// A bare name leads to the paragraph of the performing statement's own
// section, statement by statement, as their procedures change and return.
TEST(source_links, each_statement_seen_from_its_own_section) {
    vmap::program_data a = reader("src/A.CBL", "A");
    a.faithful.procedures = {procedure("S1", "", 10), procedure("P", "S1", 11), procedure("R", "S1", 12),
                             procedure("S2", "", 20), procedure("P", "S2", 21), procedure("Q", "S2", 22)};
    const struct {
        const char* from;
        int line, target;
    } statements[] = {{"R", 13, 11}, {"Q", 23, 21}, {"Q", 24, 21}, {"S1", 14, 11}, {"S2", 25, 21}, {"", 30, 11}};
    for (const auto& s : statements) a.faithful.performs.push_back({"P", "", "once", s.from, {0, s.line}});
    const vmap::code_base cb = vmap::build_code_base({a});
    const vmap::cp932_converter c;
    const vmap::source_link_index index(cb);
    std::vector<std::pair<int, std::string>> want;
    for (const auto& s : statements) want.push_back({s.line, cb.text_files[0].page + "#L" + std::to_string(s.target)});
    // The records are not in line order (13, 23, 24, 14, 25, 30), yet the links must come out by
    // line. Only the expected list is sorted, so the comparison checks that order too.
    std::sort(want.begin(), want.end());
    std::vector<std::pair<int, std::string>> got;
    for (const vmap::source_link& l : vmap::source_links(cb, index, 0, c)) got.push_back({l.line, l.href});
    EXPECT_EQ(got, want);
}

}  // namespace
