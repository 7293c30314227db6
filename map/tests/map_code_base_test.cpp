// The code base made from records by hand: members, missing members, the
// CALL graph and callers; map.json from it; records through the workers' codec.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "map/code_base.h"
#include "map/map_json.h"

namespace {

vmap::program_data program(const std::string& source, const std::string& id) {
    vmap::program_data p;
    p.source = source;
    p.program_name = id;
    p.dialect = "default";
    p.entries.push_back({"", id, vmap::entry_kind::root});
    return p;
}

void add_call(vmap::program_data& p, const std::string& callee) {
    p.entries.push_back({p.program_name, "[" + callee + "]", vmap::entry_kind::call});
}

vmap::part_entry part(const std::string& member, const std::string& file) {
    vmap::part_entry e;
    e.member = member;
    e.found = !file.empty();
    e.file = file;
    e.error = file.empty() ? "No such file or directory" : "";
    e.title = file.empty() ? "" : "[T]";
    return e;
}

std::vector<vmap::program_data> sample() {
    std::vector<vmap::program_data> ps;
    ps.push_back(program("src/MAIN.CBL", "MAIN"));
    ps.push_back(program("src/SUB01.CBL", "SUB01"));
    ps.push_back(program("src/other.cbl", "SUB02X"));  // found by its base name "other"
    vmap::program_data unreadable;
    unreadable.source = "src/GONE.CBL";
    unreadable.status = vmap::read_status::unreadable;
    unreadable.error = "Permission denied";
    ps.push_back(unreadable);
    add_call(ps[0], "'SUB01'");
    add_call(ps[0], "'sub01'");   // COBOL names: letters without regard to case
    add_call(ps[0], "'OTHER'");
    add_call(ps[0], "'NOWHERE'");
    add_call(ps[0], "'SUB01'");   // again: one link
    add_call(ps[1], "'SUB02X'");
    add_call(ps[1], "'GONE'");    // an unreadable source is no program to call
    ps[0].parts = {part("CPYA", "lib/CPYA"), part("'MISS1'", ""), part("MISS2", "")};
    ps[1].parts = {part("CPYA", "lib/CPYA"), part("MISS1", ""), part("CPYA", "lib/CPYA")};
    return ps;
}

TEST(code_base, members_missing_and_calls) {
    vmap::code_base cb = vmap::build_code_base(sample());
    ASSERT_EQ(cb.members.size(), 1u);
    EXPECT_EQ(cb.members[0].programs, (std::vector<int>{0, 1}));
    ASSERT_EQ(cb.missing.size(), 2u);
    EXPECT_EQ(cb.missing[0].name, "MISS1");  // most needed first, quotes dropped
    EXPECT_EQ(cb.missing[0].programs, (std::vector<int>{0, 1}));
    EXPECT_EQ(cb.missing[1].name, "MISS2");

    struct expected {
        int from;
        std::string target;
        int to;
        vmap::resolution how;
    };
    const expected calls[] = {
        {0, "SUB01", 1, vmap::resolution::program_id},  {0, "sub01", 1, vmap::resolution::program_id},
        {0, "OTHER", 2, vmap::resolution::base_name},   {0, "NOWHERE", -1, vmap::resolution::unresolved},
        {1, "SUB02X", 2, vmap::resolution::program_id}, {1, "GONE", -1, vmap::resolution::unresolved},
    };
    ASSERT_EQ(cb.calls.size(), std::size(calls));
    for (size_t i = 0; i < cb.calls.size(); ++i) {
        EXPECT_EQ(cb.calls[i].from, calls[i].from) << i;
        EXPECT_EQ(cb.calls[i].target, calls[i].target) << i;
        EXPECT_EQ(cb.calls[i].to, calls[i].to) << i;
        EXPECT_EQ(cb.calls[i].how, calls[i].how) << i;
    }
    EXPECT_EQ(cb.callers[1], (std::vector<int>{0}));
    EXPECT_EQ(cb.callers[2], (std::vector<int>{0, 1}));
    EXPECT_TRUE(cb.callers[0].empty());
}

TEST(map_json, parses_and_keeps_unconvertible_bytes) {
    std::vector<vmap::program_data> ps = sample();
    ps[0].sections.push_back({"S\xFF", "</script><script>alert(1)</script>"});
    ps[0].program_name = "MAIN\x81";
    vmap::code_base cb = vmap::build_code_base(std::move(ps));
    vmap::cp932_converter c;
    const nlohmann::json j = vmap::map_json(cb, c);
    std::ostringstream streamed;
    vmap::write_map_json(streamed, cb, c);
    const nlohmann::json back = nlohmann::json::parse(streamed.str());
    EXPECT_EQ(back, j);  // map.json as written is the whole value
    // Its members stand in the order of their names, as a sorted object
    // writes them: the text is that of the value written in one piece,
    // but for the line breaks between the programs.
    std::string one_line = streamed.str();
    one_line.erase(std::remove(one_line.begin(), one_line.end(), '\n'), one_line.end());
    EXPECT_EQ(one_line, back.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    EXPECT_EQ(back["format"], "vantrel-map");
    EXPECT_EQ(back["version"], vmap::map_schema_version);
    const nlohmann::json& p0 = back["programs"][0];
    EXPECT_EQ(p0["program_name_hex"], "4d41494e81");
    EXPECT_EQ(p0["sections"][0]["name_hex"], "53ff");
    EXPECT_FALSE(p0["sections"][0].contains("desc_hex"));
    EXPECT_EQ(back["programs"][3]["status"], "unreadable");
    EXPECT_EQ(back["calls"][3]["to"], nullptr);

    // Inside a page: no "</script>" can end the element.
    const std::string embedded = vmap::json_for_html(j);
    EXPECT_EQ(embedded.find("</"), std::string::npos);
    EXPECT_EQ(embedded.find('<'), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(embedded), j);
}

}  // namespace

namespace {

// The section count of the summary and the index is the size of the set of
// section names: a described section that is also performed counts once, the
// program's own name (the root) and CALL targets not at all.
TEST(code_base, section_count_is_the_size_of_section_names) {
    vmap::program_data none = program("src/NONE.CBL", "NONE");
    vmap::program_data p = program("src/P.CBL", "P");
    p.sections = {{"A", "first"}, {"B", "second"}, {"Z", "never performed"}};
    p.entries.push_back({"P", "A", vmap::entry_kind::perform});
    p.entries.push_back({"A", "B", vmap::entry_kind::perform});
    p.entries.push_back({"A", "C", vmap::entry_kind::perform});
    p.entries.push_back({"B", "['SUB']", vmap::entry_kind::call});
    p.entries.push_back({"D", "P", vmap::entry_kind::perform});  // performs the program's own name
    for (const vmap::program_data& q : {none, p}) {
        EXPECT_EQ(vmap::section_count(q), vmap::section_names(q).size());
        const std::set<std::string> names = vmap::section_names(q);
        const std::vector<std::string_view> list = vmap::section_name_list(q);
        EXPECT_TRUE(std::equal(list.begin(), list.end(), names.begin(), names.end()));  // the same, in order
    }
    EXPECT_EQ(vmap::section_count(p), 5u);  // A B C D Z
    EXPECT_EQ(vmap::section_count(none), 0u);
    const vmap::code_base cb = vmap::build_code_base({none, p});
    EXPECT_EQ(cb.section_counts, (std::vector<size_t>{0, 5}));
}

}  // namespace

namespace {

vmap::tree_line drawn(int tree, int depth, const std::string& name, vmap::entry_kind kind = vmap::entry_kind::perform,
                      bool repeated = false) {
    vmap::tree_line l;
    l.tree = tree;
    l.depth = depth;
    l.name = name;
    l.kind = kind;
    l.repeated = repeated;
    return l;
}

// The index's unused count: the names of the unused chapter that the module
// tree's sections do not have.
TEST(code_base, unused_sections_are_those_the_module_tree_does_not_reach) {
    using k = vmap::entry_kind;
    struct case_ {
        const char* what;
        std::vector<vmap::tree_line> tree, unused;
        std::vector<vmap::section_entry> unperformed;
        size_t expected;
    };
    const std::vector<vmap::tree_line> main_tree = {drawn(0, 0, "P", k::root), drawn(0, 1, "A"), drawn(0, 2, "B"),
                                                    drawn(0, 1, "['SUB']", k::call)};
    const case_ cases[] = {
        {"nothing unused", main_tree, {}, {}, 0},
        {"an unused tree and its children", main_tree, {drawn(0, 0, "U"), drawn(0, 1, "V"), drawn(0, 1, "W")}, {}, 3},
        {"a child of an unused tree that the module tree reaches", main_tree,
         {drawn(0, 0, "U"), drawn(0, 1, "B"), drawn(0, 1, "V")}, {}, 2},
        {"a line drawn again, marked repeated, counts once", main_tree,
         {drawn(0, 0, "U"), drawn(0, 1, "V"), drawn(1, 0, "X"), drawn(1, 1, "V", k::perform, true)}, {}, 3},
        {"a repeated line of the module tree is reached all the same",
         {drawn(0, 0, "P", k::root), drawn(0, 1, "A"), drawn(0, 1, "C", k::perform, true)},
         {drawn(0, 0, "U"), drawn(0, 1, "C")}, {}, 1},
        {"unperformed sections", main_tree, {}, {{"Z", "never"}, {"Y", ""}}, 2},
        {"an unperformed section also in an unused tree counts once", main_tree, {drawn(0, 0, "U")}, {{"U", "d"}}, 1},
        {"CALL lines are no sections, in either chapter", main_tree,
         {drawn(0, 0, "U"), drawn(0, 1, "['SUB']", k::call), drawn(0, 1, "['OTHER']", k::call)}, {}, 1},
        {"a section named as the called program is still unreached", main_tree, {drawn(0, 0, "['SUB']")}, {}, 1},
        {"the module tree's root is the program, not a section", {drawn(0, 0, "", k::root)},
         {drawn(0, 0, ""), drawn(1, 0, "U")}, {}, 2},
    };
    for (const case_& c : cases) {
        vmap::program_data p = program("src/P.CBL", "P");
        p.tree = c.tree;
        p.unused_trees = c.unused;
        p.unperformed = c.unperformed;
        EXPECT_EQ(vmap::unused_section_count(p), c.expected) << c.what;
        const vmap::code_base cb = vmap::build_code_base({p});
        EXPECT_EQ(cb.facts[0].unused_sections, c.expected) << c.what;
    }
}

// What the pages read of each program, worked out with the code base: the
// program each CALL line calls, each part's member, the counts and the
// summary.
TEST(code_base, facts_of_each_program_and_the_summary) {
    vmap::program_data main = program("src/MAIN.CBL", "MAIN");
    add_call(main, "'SUB'");
    add_call(main, "'NONE'");
    main.tree = {drawn(0, 0, "MAIN", vmap::entry_kind::root), drawn(0, 1, "A"),
                 drawn(0, 1, "['SUB']", vmap::entry_kind::call), drawn(0, 1, "['NONE']", vmap::entry_kind::call)};
    main.unused_trees = {drawn(0, 0, "U"), drawn(0, 1, "['SUB']", vmap::entry_kind::call)};
    main.parts = {part("B", "lib/B"), part("GONE", ""), part("A", "lib/A"), part("GONE2", "")};
    vmap::program_data sub = program("src/SUB.CBL", "SUB");
    sub.parts = {part("A", "lib/A")};
    vmap::program_data bad = program("src/BAD.CBL", "");
    bad.status = vmap::read_status::unreadable;
    const vmap::code_base cb = vmap::build_code_base({main, sub, bad});
    const vmap::program_facts& f = cb.facts[0];
    EXPECT_EQ(f.tree_calls, (std::vector<int>{-1, -1, 1, -1}));
    EXPECT_EQ(f.unused_calls, (std::vector<int>{-1, 1}));
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(cb.calls[f.calls[0]].target, "SUB");
    EXPECT_EQ(cb.calls[f.calls[1]].target, "NONE");
    ASSERT_EQ(f.part_members.size(), 4u);
    EXPECT_EQ(cb.members[f.part_members[0]].file, "lib/B");
    EXPECT_EQ(f.part_members[1], -1);
    EXPECT_EQ(cb.members[f.part_members[2]].file, "lib/A");
    EXPECT_EQ(cb.facts[1].part_members, (std::vector<int>{f.part_members[2]}));
    EXPECT_EQ(f.missing_parts, 2u);
    EXPECT_EQ(cb.facts[1].missing_parts, 0u);
    EXPECT_TRUE(cb.facts[1].calls.empty());
    EXPECT_EQ(cb.summary.programs_read, 2);
    EXPECT_EQ(cb.summary.skipped, 1);
    EXPECT_EQ(cb.summary.members_used, 2);
    EXPECT_EQ(cb.summary.members_missing, 2);
    EXPECT_EQ(cb.summary.unresolved_calls, 1);
    EXPECT_EQ(cb.summary.stopped, 0);
}

}  // namespace
