// The code base made from records by hand: members, missing members, the
// CALL graph and callers; map.json from it; records through the workers' codec.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "map/code_base.h"
#include "map/json_text.h"
#include "map/impact.h"
#include "map/map_json.h"
#include "map/map_of_code_base.h"
#include "map/task_pool.h"

namespace {

// The least a test needs of a program: its source, its PROGRAM-ID and the root entry that repeats
// the PROGRAM-ID. The caller adds calls, parts and trees.
vmap::program_data program(const std::string& source, const std::string& id) {
    vmap::program_data p;
    p.source = source;
    p.program_name = id;
    p.dialect = "default";
    p.entries.push_back({"", id, vmap::entry_kind::root});
    return p;
}

void add_call(vmap::program_data& p, const std::string& callee) {
    // The brackets are put on here and the quotes come with the argument: "'SUB01'" is kept as
    // ['SUB01'], and the code base is expected to give the bare target SUB01.
    p.entries.push_back({p.program_name, "[" + callee + "]", vmap::entry_kind::call});
}

// An empty file name makes a missing member: not found, with an error and without a title.
vmap::part_entry part(const std::string& member, const std::string& file) {
    vmap::part_entry e;
    e.member = member;
    e.found = !file.empty();
    e.file = file;
    e.error = file.empty() ? "No such file or directory" : "";
    e.title = file.empty() ? "" : "[T]";
    return e;
}

// Tests name these programs by position: 0 MAIN, 1 SUB01, 2 other.cbl, 3 the unreadable one. New
// programs have to go at the end, or the expected numbers shift.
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
    // The quoted 'MISS1' here and the bare MISS1 of the next program are one missing member,
    // needed by two programs.
    ps[0].parts = {part("CPYA", "lib/CPYA"), part("'MISS1'", ""), part("MISS2", "")};
    // CPYA is copied twice here, yet the member must list this program once.
    ps[1].parts = {part("CPYA", "lib/CPYA"), part("MISS1", ""), part("CPYA", "lib/CPYA")};
    return ps;
}

TEST(code_base, members_missing_and_calls) {
    vmap::code_base cb = vmap::build_code_base(sample());
    ASSERT_EQ(cb.members.size(), 1u);
    // Three COPY statements in two programs give two users, in program order.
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
    // Seven CALL lines give six links: the second 'SUB01' joins the first, while 'sub01' keeps a
    // link of its own, spelled as written, though it reaches the same program. Unresolved targets
    // have -1 for the program.
    const expected calls[] = {
        {0, "SUB01", 1, vmap::resolution::program_id},  {0, "sub01", 1, vmap::resolution::program_id},
        {0, "OTHER", 2, vmap::resolution::base_name},   {0, "NOWHERE", -1, vmap::resolution::unresolved},
        {1, "SUB02X", 2, vmap::resolution::program_id}, {1, "GONE", -1, vmap::resolution::unresolved},
    };
    // Must hold before the loop, which reads the expected rows by the index of the links found.
    ASSERT_EQ(cb.calls.size(), std::size(calls));
    for (size_t i = 0; i < cb.calls.size(); ++i) {
        EXPECT_EQ(cb.calls[i].from, calls[i].from) << i;
        EXPECT_EQ(cb.calls[i].target, calls[i].target) << i;
        EXPECT_EQ(cb.calls[i].to, calls[i].to) << i;
        EXPECT_EQ(cb.calls[i].how, calls[i].how) << i;
    }
    // Two links lead from MAIN to SUB01, but a caller is listed once.
    EXPECT_EQ(cb.callers[1], (std::vector<int>{0}));
    // Reached by its base name from MAIN and by its PROGRAM-ID from SUB01: both ways count as
    // callers.
    EXPECT_EQ(cb.callers[2], (std::vector<int>{0, 1}));
    EXPECT_TRUE(cb.callers[0].empty());
}

// Every object of the value has its members in strictly ascending name
// order (byte order), as map.json promises.
bool keys_sorted(const rapidjson::Value& v) {
    if (v.IsArray()) {
        for (const rapidjson::Value& item : v.GetArray())
            if (!keys_sorted(item)) return false;
    } else if (v.IsObject()) {
        std::string last;
        // Needed because last starts empty: an object whose first name is the empty string would
        // otherwise be taken as out of order.
        bool first = true;
        for (const auto& m : v.GetObject()) {
            const std::string name(m.name.GetString(), m.name.GetStringLength());
            // Strictly ascending, so a name that occurs twice in one object fails as well.
            if (!first && !(last < name)) return false;
            if (!keys_sorted(m.value)) return false;
            last = name;
            first = false;
        }
    }
    return true;
}

rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document d;
    // The flag makes bytes that are no valid UTF-8 a parse error, so each text read through here
    // is checked for its encoding too.
    d.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    EXPECT_FALSE(d.HasParseError()) << rapidjson::GetParseError_En(d.GetParseError()) << " at " << d.GetErrorOffset();
    return d;
}

TEST(map_json, parses_and_keeps_unconvertible_bytes) {
    std::vector<vmap::program_data> ps = sample();
    // The name ends in a byte that does not convert, while the description converts but holds
    // markup: one row tries both the hex copy and the escaping for a page.
    ps[0].sections.push_back({"S\xFF", "</script><script>alert(1)</script>"});
    // 0x81 opens a double-byte pair whose second byte is not there, so the name cannot be
    // converted whole.
    ps[0].program_name = "MAIN\x81";
    vmap::code_base cb = vmap::build_code_base(std::move(ps));
    vmap::cp932_converter c;
    const std::string text = vmap::map_json_text(cb, c);
    std::ostringstream streamed;
    vmap::write_map_json(streamed, cb, c);
    EXPECT_EQ(streamed.str(), text);  // map.json as written is the whole text
    const rapidjson::Document back = parsed(text);
    ASSERT_TRUE(back.IsObject());
    EXPECT_TRUE(keys_sorted(back));
    // One line per top-level member and per program.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8 + static_cast<long>(cb.programs.size()));
    EXPECT_STREQ(back["format"].GetString(), "vantrel-map");
    EXPECT_EQ(back["version"].GetInt(), vmap::map_schema_version);
    const rapidjson::Value& p0 = back["programs"][0];
    // The bytes of MAIN, 4d 41 49 4e, and then the lone 81: the hex keeps what the converted name
    // cannot.
    EXPECT_STREQ(p0["program_name_hex"].GetString(), "4d41494e81");
    EXPECT_STREQ(p0["sections"][0]["name_hex"].GetString(), "53ff");
    // The description converts, so it has no hex copy beside it.
    EXPECT_FALSE(p0["sections"][0].HasMember("desc_hex"));
    EXPECT_STREQ(p0["sections"][0]["desc"].GetString(), "</script><script>alert(1)</script>");
    EXPECT_STREQ(back["programs"][3]["status"].GetString(), "unreadable");
    // The fourth link is the CALL of NOWHERE: -1 in the code base is written as null.
    EXPECT_TRUE(back["calls"][3]["to"].IsNull());
    EXPECT_EQ(back["calls"][0]["to"].GetInt(), 1);
    EXPECT_TRUE(back["programs"][0]["parts"][0]["found"].IsTrue());

    // Inside a page: no "</script>" can end the element.
    const std::string embedded = vmap::json_for_html(text);
    EXPECT_EQ(embedded.find("</"), std::string::npos);
    // No less-than sign may be left at all, which is stricter than the line above and rules out a
    // comment's opening too.
    EXPECT_EQ(embedded.find('<'), std::string::npos);
    // The escaping may change the text but not the value: read back, both give the same document.
    EXPECT_TRUE(parsed(embedded) == back);
}

// Declared ahead of its definition further down. The unnamed namespaces of one source file are one
// namespace, so this is the same function.
vmap::program_data faithful_program(const std::string& source, const std::string& id);

// Arrays of names (GO TO targets, FD records, a THRU range): their bytes
// in hex beside them exactly when one of them does not convert.
TEST(map_json, arrays_of_names_keep_unconvertible_bytes) {
    vmap::program_data p = faithful_program("src/MAIN.CBL", "MAIN");
    // One bad name among the targets is enough for hex of the whole array, so that the two arrays
    // match index by index.
    p.faithful.go_tos.push_back({{"A", std::string("B\xFF", 2)}, true, "P", {}});
    p.faithful.go_tos.push_back({{"C"}, false, "P", {}});
    vmap::file_record f;
    f.name = "F";
    f.assign = "F.DAT";
    f.records = {"R1", "R2"};
    p.faithful.selected_files.push_back(f);
    // 82 A0 is a whole pair; the 82 alone is a first byte without its second.
    f.records = {"\x82\xA0", std::string("\x82", 1)};  // the first converts, the second does not
    p.faithful.selected_files.push_back(f);
    vmap::perform_record thru;  // PERFORM A THRU Z\xFF in P: the lines reaching A show its range
    thru.first = "A";
    thru.last = std::string("Z\xFF", 2);
    thru.from = "P";
    p.faithful.performs.push_back(thru);
    vmap::cp932_converter c;
    const rapidjson::Document back = parsed(vmap::map_json_text(vmap::build_code_base({p}), c));
    EXPECT_TRUE(keys_sorted(back));
    const rapidjson::Value& range = back["programs"][0]["performed_from"][0];
    ASSERT_TRUE(range.HasMember("range_hex"));
    // Z is 5a and the byte after it ff; the range is an array of two names, and this is its
    // second.
    EXPECT_STREQ(range["range_hex"][1].GetString(), "5aff");
    const rapidjson::Value& q = back["programs"][0];
    const rapidjson::Value& go = q["go_tos"][0];
    ASSERT_TRUE(go.HasMember("targets_hex"));
    ASSERT_EQ(go["targets_hex"].Size(), 2u);
    // A converts and is given in hex all the same, because its neighbour does not.
    EXPECT_STREQ(go["targets_hex"][0].GetString(), "41");
    EXPECT_STREQ(go["targets_hex"][1].GetString(), "42ff");
    // The single target C converts, so this GO TO has no hex array.
    EXPECT_FALSE(q["go_tos"][1].HasMember("targets_hex"));
    EXPECT_FALSE(q["selected_files"][0].HasMember("records_hex"));
    const rapidjson::Value& r = q["selected_files"][1];
    // The pair 82 A0 as UTF-8, three bytes; its hex copy below keeps the two of the source.
    EXPECT_STREQ(r["records"][0].GetString(), "\xE3\x81\x82");
    ASSERT_TRUE(r.HasMember("records_hex"));
    EXPECT_STREQ(r["records_hex"][0].GetString(), "82a0");
    EXPECT_STREQ(r["records_hex"][1].GetString(), "82");
}

TEST(code_base, upper_ascii_folds_single_byte_letters_only) {
    // Each row is a text and what folding must make of it. Where an "a" follows a hex escape as a
    // letter of its own, the literal is split, since \xB1a would be read as one escape with a
    // third digit.
    const std::pair<std::string, std::string> rows[] = {
        {"abc-Z9", "ABC-Z9"},
        {"\x83\x61\x83\x43", "\x83\x61\x83\x43"},  // a pair's second byte stays, though it is "a"
        {"\x93\x73x", "\x93\x73X"},                // a letter after a pair is folded
        {"\xB1" "a", "\xB1" "A"},                    // half-width katakana is one byte
        {"a\x81", "A\x81"},                        // a lead byte at the end
        {"\xE0\x7A\xFC\x61z", "\xE0\x7A\xFC\x61Z"},
    };
    for (const auto& r : rows) EXPECT_EQ(vmap::upper_ascii(r.first), r.second) << r.first;
    // Goes through all 256 bytes. The gap from A0 to DF, where half-width katakana lie, must give
    // false, or such a byte would swallow the letter after it.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(vmap::is_cp932_lead_byte(static_cast<unsigned char>(c)), (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) << c;
}

// CALL targets against PROGRAM-IDs, then base names: exact beats
// case-blind, several at the best level are ambiguous, CP932 pairs are
// compared exactly.
TEST(code_base, call_resolution_cases) {
    // The numbers beside the programs are the ones the rows expect. Sources and PROGRAM-IDs differ
    // on purpose, so a row shows by which of the two a target was found.
    std::vector<vmap::program_data> ps;
    ps.push_back(program("src/caseprog.cbl", "caseprog"));       // 0
    ps.push_back(program("src/CASEPROG2.CBL", "CASEPROG"));      // 1
    ps.push_back(program("a/DUP.CBL", "DUP"));                   // 2
    ps.push_back(program("b/DUP2.CBL", "DUP"));                  // 3
    // The ID's second byte is 53, an S in ASCII. The row with 73, a small s, in its place must not
    // match, because the byte belongs to a pair.
    ps.push_back(program("j/TEKKO.CBL", "\x93\x53\x8D\x48"));    // 4: 鉄工
    ps.push_back(program("j/DII.CBL", "\x83\x61\x83\x43"));      // 5: ヂイ
    ps.push_back(program("lib/Alpha.cbl", "P6"));                // 6
    ps.push_back(program("lib2/ALPHA.CBL", "P7"));               // 7
    ps.push_back(program("q/BETA.CBL", "P8"));                   // 8
    ps.push_back(program("r/BETA.cbl", "P9"));                   // 9
    ps.push_back(program("z/KYO.CBL", ""));                      // 10: no PROGRAM-ID
    // Has a PROGRAM-ID and a base name that would both match, so its row shows that the status
    // alone keeps it out.
    vmap::program_data dead = program("u/DEAD.CBL", "DEAD");     // 11: unreadable
    dead.status = vmap::read_status::unreadable;
    ps.push_back(dead);
    // With the next program, two IDs that differ in letter case alone: mixA finds its own exactly,
    // MIXA fits neither exactly and both when folded.
    ps.push_back(program("s/GAMMA.CBL", "MIXa"));                // 12
    ps.push_back(program("s/DELTA.CBL", "mixA"));                // 13
    // The ID is a pair followed by Q, the base name a half-width katakana followed by X, so a
    // folded letter is tried after both kinds of character.
    ps.push_back(program("k/\xB1X.CBL", "\x83\x41Q"));           // 14: アQ
    using vmap::resolution;
    // The candidates are filled for an ambiguous target, which has -1 in place of a program.
    struct row {
        std::string target;
        int to;
        resolution how;
        std::vector<int> candidates;
    };
    const row rows[] = {
        {"CASEPROG", 1, resolution::program_id, {}},  // exact, though caseprog comes first
        {"caseprog", 0, resolution::program_id, {}},
        {"CaseProg", -1, resolution::ambiguous, {0, 1}},  // case-blind only, twice
        {"DUP", -1, resolution::ambiguous, {2, 3}},       // exact, twice
        {"dup", -1, resolution::ambiguous, {2, 3}},
        {"\x93\x53\x8D\x48", 4, resolution::program_id, {}},
        {"\x93\x73\x8D\x48", -1, resolution::unresolved, {}},  // 都工 is not 鉄工
        {"\x83\x41\x83\x43", -1, resolution::unresolved, {}},  // アイ is not ヂイ
        {"\x83\x41q", 14, resolution::program_id, {}},          // the letter after the pair folds
        {"\xB1x", 14, resolution::base_name, {}},               // so does one after half-width kana
        {"Alpha", 6, resolution::base_name, {}},
        {"ALPHA", 7, resolution::base_name, {}},
        {"alpha", -1, resolution::ambiguous, {6, 7}},  // base names, case-blind, twice
        {"BETA", -1, resolution::ambiguous, {8, 9}},   // base names, exact, twice
        {"kyo", 10, resolution::base_name, {}},
        {"P6", 6, resolution::program_id, {}},
        {"DEAD", -1, resolution::unresolved, {}},  // an unreadable source is no program
        {"mixA", 13, resolution::program_id, {}},
        {"MIXA", -1, resolution::ambiguous, {12, 13}},
        {"gamma", 12, resolution::base_name, {}},
        {"", -1, resolution::unresolved, {}},
        {"NOWHERE", -1, resolution::unresolved, {}},
    };
    // Built from the fifteen programs above; the one added further down needs a resolver of its
    // own.
    const vmap::call_resolver resolver(ps);
    for (const row& r : rows) {
        const vmap::call_resolution got = resolver.resolve(r.target);
        EXPECT_EQ(got.to, r.to) << r.target;
        EXPECT_EQ(got.how, r.how) << r.target;
        EXPECT_EQ(got.candidates, r.candidates) << r.target;
    }
    // A PROGRAM-ID beats base names, even ambiguous ones.
    ps.push_back(program("t/OTHER.CBL", "BETA"));  // 15
    const vmap::call_resolver with_id(ps);
    // Three programs fit by letters: 8 and 9 by base name, 15 by PROGRAM-ID. The ID is looked at
    // first, so even a case-blind match there wins.
    EXPECT_EQ(with_id.resolve("beta").to, 15);
    EXPECT_EQ(with_id.resolve("BETA").how, resolution::program_id);

    // In the code base: the link keeps its candidates, and no candidate
    // counts the caller among its callers.
    add_call(ps[0], "'DUP'");
    add_call(ps[0], "'CASEPROG'");
    const vmap::code_base cb = vmap::build_code_base(ps);
    ASSERT_EQ(cb.calls.size(), 2u);
    EXPECT_EQ(cb.calls[0].how, resolution::ambiguous);
    EXPECT_EQ(cb.calls[0].candidates, (std::vector<int>{2, 3}));
    EXPECT_EQ(cb.calls[0].to, -1);
    EXPECT_TRUE(cb.callers[2].empty());
    // Program 0 calls CASEPROG, which is its own ID but for the case: the exact match, program 1,
    // must win over the caller itself.
    EXPECT_EQ(cb.calls[1].to, 1);
    EXPECT_EQ(cb.callers[1], (std::vector<int>{0}));
    vmap::cp932_converter c;
    const rapidjson::Document j = parsed(vmap::map_json_text(cb, c));
    EXPECT_STREQ(j["calls"][0]["resolved_by"].GetString(), "ambiguous");
    // An ambiguous link has no single target, so it is null like an unresolved one; the candidates
    // tell the two apart.
    EXPECT_TRUE(j["calls"][0]["to"].IsNull());
    ASSERT_TRUE(j["calls"][0]["candidates"].IsArray());
    EXPECT_EQ(j["calls"][0]["candidates"].Size(), 2u);
    EXPECT_EQ(j["calls"][0]["candidates"][1].GetInt(), 3);
    // A resolved link does not carry the member at all, not even as an empty array.
    EXPECT_FALSE(j["calls"][1].HasMember("candidates"));
    EXPECT_TRUE(keys_sorted(j));
}

}  // namespace

namespace {

// The section count of the summary and the index is the size of the set of
// section names: a described section that is also performed counts once, the
// program's own name (the root) and CALL targets not at all.
TEST(code_base, section_count_is_the_size_of_section_names) {
    vmap::program_data none = program("src/NONE.CBL", "NONE");
    vmap::program_data p = program("src/P.CBL", "P");
    // Z is described and never performed; A and B are described and performed too, and must count
    // once.
    p.sections = {{"A", "first"}, {"B", "second"}, {"Z", "never performed"}};
    p.entries.push_back({"P", "A", vmap::entry_kind::perform});
    // C has no description: being performed is enough to count.
    p.entries.push_back({"A", "B", vmap::entry_kind::perform});
    p.entries.push_back({"A", "C", vmap::entry_kind::perform});
    p.entries.push_back({"B", "['SUB']", vmap::entry_kind::call});
    // D performs without being performed or described itself, and counts; P is the program's own
    // name and does not.
    p.entries.push_back({"D", "P", vmap::entry_kind::perform});  // performs the program's own name
    for (const vmap::program_data& q : {none, p}) {
        EXPECT_EQ(vmap::section_count(q), vmap::section_names(q).size());
        const std::set<std::string> names = vmap::section_names(q);
        const std::vector<std::string_view> list = vmap::section_name_list(q);
        // The form with both ends also fails when one list is longer, so neither may hold a name
        // more.
        EXPECT_TRUE(std::equal(list.begin(), list.end(), names.begin(), names.end()));  // the same, in order
    }
    EXPECT_EQ(vmap::section_count(p), 5u);  // A B C D Z
    EXPECT_EQ(vmap::section_count(none), 0u);
    const vmap::code_base cb = vmap::build_code_base({none, p});
    // The code base keeps the same counts in program order.
    EXPECT_EQ(cb.section_counts, (std::vector<size_t>{0, 5}));
}

}  // namespace

namespace {

// One line of a drawn tree. tree tells the trees of a chapter apart and depth 0 is a tree's top,
// so a child follows its parent with a depth one higher.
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
    // One row: the module tree, the unused trees, the unperformed sections, and how many names of
    // the last two the first does not reach.
    struct case_ {
        const char* what;
        std::vector<vmap::tree_line> tree, unused;
        std::vector<vmap::section_entry> unperformed;
        size_t expected;
    };
    // Reaches A and B. P is its root and ['SUB'] a CALL, so neither of these counts as a section
    // reached.
    const std::vector<vmap::tree_line> main_tree = {drawn(0, 0, "P", k::root), drawn(0, 1, "A"), drawn(0, 2, "B"),
                                                    drawn(0, 1, "['SUB']", k::call)};
    // Two rows traced: with U, B and V unused, B is reached through A, which leaves 2. With U, V,
    // X and V again, the repeated V adds nothing, which leaves 3.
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
        // Checked twice: from the function itself, and below as the code base keeps it in the
        // program's facts.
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
    // Four lines, of which the last two are CALLs: one whose program exists and one whose program
    // does not.
    main.tree = {drawn(0, 0, "MAIN", vmap::entry_kind::root), drawn(0, 1, "A"),
                 drawn(0, 1, "['SUB']", vmap::entry_kind::call), drawn(0, 1, "['NONE']", vmap::entry_kind::call)};
    // Calls SUB again from an unused tree. The line must find its program too, but adds no link to
    // the two made from the entries.
    main.unused_trees = {drawn(0, 0, "U"), drawn(0, 1, "['SUB']", vmap::entry_kind::call)};
    // Found and missing parts take turns, so an index that skipped the missing ones would point to
    // the wrong member.
    main.parts = {part("B", "lib/B"), part("GONE", ""), part("A", "lib/A"), part("GONE2", "")};
    vmap::program_data sub = program("src/SUB.CBL", "SUB");
    sub.parts = {part("A", "lib/A")};
    vmap::program_data bad = program("src/BAD.CBL", "");
    bad.status = vmap::read_status::unreadable;
    const vmap::code_base cb = vmap::build_code_base({main, sub, bad});
    const vmap::program_facts& f = cb.facts[0];
    // One number per tree line, so lines and numbers share an index. -1 stands both for a line
    // that is no CALL and for a CALL without a program, as for NONE.
    EXPECT_EQ(f.tree_calls, (std::vector<int>{-1, -1, 1, -1}));
    EXPECT_EQ(f.unused_calls, (std::vector<int>{-1, 1}));
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(cb.calls[f.calls[0]].target, "SUB");
    EXPECT_EQ(cb.calls[f.calls[1]].target, "NONE");
    ASSERT_EQ(f.part_members.size(), 4u);
    EXPECT_EQ(cb.members[f.part_members[0]].file, "lib/B");
    // A missing part has no member, but keeps its place with -1.
    EXPECT_EQ(f.part_members[1], -1);
    EXPECT_EQ(cb.members[f.part_members[2]].file, "lib/A");
    // Both programs copy lib/A and must get the same member's index.
    EXPECT_EQ(cb.facts[1].part_members, (std::vector<int>{f.part_members[2]}));
    EXPECT_EQ(f.missing_parts, 2u);
    EXPECT_EQ(cb.facts[1].missing_parts, 0u);
    EXPECT_TRUE(cb.facts[1].calls.empty());
    EXPECT_EQ(cb.summary.programs_read, 2);
    // The unreadable source is left out of the programs read and counted here.
    EXPECT_EQ(cb.summary.skipped, 1);
    EXPECT_EQ(cb.summary.members_used, 2);
    EXPECT_EQ(cb.summary.members_missing, 2);
    EXPECT_EQ(cb.summary.unresolved_calls, 1);
    EXPECT_EQ(cb.summary.stopped, 0);
}

}  // namespace

namespace {

using cobol::file_verb;
using cobol::open_mode;
using cobol::sql_kind;

constexpr cobol::call_via by_call = cobol::call_via::call, by_link = cobol::call_via::cics_link,
                          by_xctl = cobol::call_via::cics_xctl;

// A CALL as the faithful facts hold it: a literal names its program itself, an identifier brings
// its possible names as candidates.
vmap::call_record call_of(const std::string& target, bool literal, cobol::call_via via,
                          std::vector<std::string> candidates = {}) {
    vmap::call_record r;
    r.target = target;
    r.literal = literal;
    r.via = via;
    // Each candidate gets the same place, as the edge texts compared here show none.
    for (const std::string& name : candidates) r.candidates.push_back({name, {0, 5}});
    return r;
}

vmap::program_data faithful_program(const std::string& source, const std::string& id) {
    vmap::program_data p = program(source, id);
    // Marks the faithful facts as there; the caller then fills in the calls, tables and files it
    // needs.
    p.faithful.present = true;
    return p;
}

// The code base's edges as "from>target kind identifier resolved_by to".
std::string edges_text(const vmap::code_base& cb) {
    // An edge without an identifier shows a hyphen. All edges go into one text, so a missing,
    // extra or misplaced edge fails the comparison as well as a wrong one.
    std::string out;
    for (const vmap::call_link& l : cb.calls)
        out += (out.empty() ? "" : " ") + std::to_string(l.from) + ">" + l.target + " " + vmap::call_kind_name(l.kind) +
               " " + (l.identifier.empty() ? "-" : l.identifier) + " " + vmap::resolution_name(l.how) + " " +
               std::to_string(l.to);
    return out;
}

}  // namespace

// Each CALL statement's edges: its kind, the identifier it goes through,
// each candidate resolved as a literal target is (exact beats case-blind;
// several programs: ambiguous), an identifier of no known name one edge of
// its own, and the summary's counts of them.
TEST(code_base, call_edges_by_kind_and_their_candidates_resolved) {
    // One row: MAIN's calls, the edges expected, who calls SUB, and the five counts of the
    // summary.
    struct case_ {
        const char* what;
        std::vector<vmap::call_record> calls;
        const char* edges;
        std::vector<int> callers_of_sub;  // of program 1 (SUB)
        int dynamic_resolved, dynamic_unresolved, cics_links, cics_xctls, unresolved;
    };
    // The programs are 0 MAIN, 1 SUB, 2 TWIN, 3 Sub, 4 TWIN and 5 OTHER. So "other" finds 5 when
    // folded, TWIN fits 2 and 4, and "sub" fits 1 and 3, while "Sub" finds 3 exactly. An ambiguous
    // edge does not count as unresolved, and an identifier without candidates counts as
    // dynamic_unresolved and not under its CICS verb.
    const case_ cases[] = {
        {"static", {call_of("SUB", true, by_call)}, "0>SUB static - program-id 1", {0}, 0, 0, 0, 0, 0},
        {"dynamic, one candidate", {call_of("WS-P", false, by_call, {"SUB"})}, "0>SUB dynamic WS-P program-id 1", {0},
         1, 0, 0, 0, 0},
        {"dynamic, a candidate case-blind, one of no program, one ambiguous",
         {call_of("WS-P", false, by_call, {"other", "NONE", "TWIN"})},
         "0>other dynamic WS-P program-id 5 0>NONE dynamic WS-P unresolved -1 0>TWIN dynamic WS-P ambiguous -1", {},
         1, 0, 0, 0, 1},
        {"case-blind, two programs: ambiguous", {call_of("WS-P", false, by_call, {"sub"})},
         "0>sub dynamic WS-P ambiguous -1", {}, 0, 0, 0, 0, 0},
        {"exact beats case-blind", {call_of("WS-P", false, by_call, {"Sub"})}, "0>Sub dynamic WS-P program-id 3", {},
         1, 0, 0, 0, 0},
        {"unresolved dynamic keeps the identifier", {call_of("WS-Q", false, by_call)},
         "0>WS-Q unresolved-dynamic WS-Q unresolved -1", {}, 0, 1, 0, 0, 0},
        {"CICS LINK of a literal, XCTL through an identifier",
         {call_of("SUB", true, by_link), call_of("WS-X", false, by_xctl, {"SUB"})},
         "0>SUB cics-link - program-id 1 0>SUB cics-xctl WS-X program-id 1", {0}, 1, 0, 1, 1, 0},
        {"an unresolved XCTL is unresolved dynamic", {call_of("WS-X", false, by_xctl)},
         "0>WS-X unresolved-dynamic WS-X unresolved -1", {}, 0, 1, 0, 0, 0},
        {"the same edge once; the same name by another kind apart",
         {call_of("SUB", true, by_call), call_of("SUB", true, by_call), call_of("WS-P", false, by_call, {"SUB", "SUB"}),
          call_of("WS-R", false, by_call, {"SUB"})},
         "0>SUB static - program-id 1 0>SUB dynamic WS-P program-id 1 0>SUB dynamic WS-R program-id 1", {0}, 2, 0, 0,
         0, 0},
    };
    // Each row builds a code base of its own, so its counts hold that row's calls alone.
    for (const case_& c : cases) {
        vmap::program_data main = faithful_program("src/MAIN.CBL", "MAIN");
        main.faithful.calls = c.calls;
        const vmap::code_base cb = vmap::build_code_base({main, faithful_program("src/SUB.CBL", "SUB"),
                                                          faithful_program("src/T1.CBL", "TWIN"),
                                                          faithful_program("src/S2.CBL", "Sub"),
                                                          faithful_program("src/T2.CBL", "TWIN"),
                                                          faithful_program("src/O.CBL", "OTHER")});
        EXPECT_EQ(edges_text(cb), c.edges) << c.what;
        // A caller is listed for a resolved edge and once for several: the row with three edges to
        // SUB still expects one 0.
        EXPECT_EQ(cb.callers[1], c.callers_of_sub) << c.what;
        EXPECT_EQ(cb.summary.dynamic_resolved, c.dynamic_resolved) << c.what;
        EXPECT_EQ(cb.summary.dynamic_unresolved, c.dynamic_unresolved) << c.what;
        EXPECT_EQ(cb.summary.cics_links, c.cics_links) << c.what;
        EXPECT_EQ(cb.summary.cics_xctls, c.cics_xctls) << c.what;
        EXPECT_EQ(cb.summary.unresolved_calls, c.unresolved) << c.what;
    }
}

// A CALL line of the module tree links to the edge of its literal, not to
// an identifier's.
TEST(code_base, a_tree_line_links_to_the_literal_edge) {
    vmap::program_data main = faithful_program("src/MAIN.CBL", "MAIN");
    // The name SUB is used twice: as an identifier that leads to OTHER, and as the literal. The
    // identifier comes first, so a search by name alone would stop at the wrong edge.
    main.faithful.calls = {call_of("SUB", false, by_call, {"OTHER"}), call_of("SUB", true, by_call)};
    main.tree = {{0, 0, "MAIN", "", false, vmap::entry_kind::root, false, true},
                 {0, 1, "[SUB]", "", false, vmap::entry_kind::call, false, false}};
    const vmap::code_base cb = vmap::build_code_base(
        {main, faithful_program("src/SUB.CBL", "SUB"), faithful_program("src/OTHER.CBL", "OTHER")});
    ASSERT_EQ(cb.facts[0].tree_calls.size(), 2u);
    // Program 1 is SUB; the identifier's edge would have given 2, OTHER.
    EXPECT_EQ(cb.facts[0].tree_calls[1], 1);
    // tree_calls holds a program's index and tree_links the index of the edge itself, so the
    // edge's kind can be checked here.
    EXPECT_EQ(cb.calls[static_cast<size_t>(cb.facts[0].tree_links[1])].kind, vmap::call_kind::static_call);
}

namespace {

// One table named in one SQL statement; an empty schema makes it unqualified.
vmap::sql_table_record table_of(cobol::sql_kind kind, const std::string& schema, const std::string& table) {
    vmap::sql_table_record r;
    r.kind = kind;
    r.schema = schema;
    r.table = table;
    return r;
}

// One SELECT. literal tells whether the ASSIGN name was quoted, which decides if its letters are
// folded when files are matched.
vmap::file_record file_of(const std::string& name, const std::string& assign, bool literal) {
    vmap::file_record r;
    r.name = name;
    r.assign = assign;
    r.assign_literal = literal;
    return r;
}

// One file statement. The mode matters for an OPEN; the other verbs leave it at its default, and
// it must not show among the file's modes.
vmap::file_io_record io_of(cobol::file_verb verb, const std::string& file,
                           cobol::open_mode mode = open_mode::input) {
    vmap::file_io_record r;
    r.verb = verb;
    r.mode = mode;
    r.file = file;
    return r;
}

}  // namespace

// SQL tables by identity (schema and name, letters folded; unqualified
// apart), each program once with its statements' kinds in a fixed order.
TEST(code_base, sql_tables_by_identity_with_the_programs_kinds) {
    vmap::program_data a = faithful_program("src/A.CBL", "A");
    // Three statements on SHOP.ORDERS in two spellings, and one on an ORDERS without a schema,
    // which has to stay a table of its own.
    a.faithful.sql_tables = {table_of(sql_kind::update, "SHOP", "ORDERS"), table_of(sql_kind::cursor, "shop", "orders"),
                             table_of(sql_kind::select, "", "ORDERS"), table_of(sql_kind::update, "SHOP", "ORDERS")};
    vmap::program_data b = faithful_program("src/B.CBL", "B");
    // Shop.Orders is the same table as in the first program. The second name holds characters that
    // cannot stand in a page's name as they are.
    b.faithful.sql_tables = {table_of(sql_kind::delete_from, "Shop", "Orders"), table_of(sql_kind::insert, "X", "a<b>")};
    const vmap::code_base cb = vmap::build_code_base({a, b});
    std::string got;
    for (const vmap::sql_table_use& t : cb.sql_tables) {
        got += "[" + t.schema + "." + t.table;
        for (const vmap::sql_table_user& u : t.users) {
            got += " " + std::to_string(u.program) + ":";
            for (const std::string& k : u.kinds) got += k + ",";
        }
        got += "]";
    }
    // The unqualified table sorts first. Program 0 gives update before cursor and twice, and the
    // result is cursor,update: the order is fixed and does not follow the statements.
    EXPECT_EQ(got, "[.ORDERS 0:select,][SHOP.ORDERS 0:cursor,update, 1:delete,][X.a<b> 1:insert,]");
    // One index per statement, in their order: the first, second and fourth are on table 1,
    // SHOP.ORDERS.
    EXPECT_EQ(cb.facts[0].sql_tables, (std::vector<int>{1, 1, 0, 1}));
    // Counts tables and not statements: four statements on two tables.
    EXPECT_EQ(cb.facts[0].table_count, 2u);
    EXPECT_EQ(cb.facts[1].table_count, 2u);
    EXPECT_EQ(cb.summary.sql_tables, 3);
    std::set<std::string> pages;
    for (const vmap::sql_table_use& t : cb.sql_tables) {
        // Page names keep to small letters, digits and three signs, so they need no escaping in a
        // link or on disk.
        EXPECT_EQ(t.page.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_."), std::string::npos) << t.page;
        pages.insert(t.page);
    }
    // Three tables, three pages: cutting the names down to those characters must not make two of
    // them one.
    EXPECT_EQ(pages.size(), 3u);
}

// Files by ASSIGN name across programs (a word's letters folded, a literal
// exact), each SELECT with its OPEN modes and its READs, WRITEs, REWRITEs
// and DELETEs; a statement naming no SELECT of the program counts nowhere.
TEST(code_base, files_by_assign_name_with_modes_and_counts) {
    vmap::program_data a = faithful_program("src/A.CBL", "A");
    a.faithful.selected_files = {file_of("IN-F", "INFILE", false), file_of("OUT-F", "out.dat", true)};
    // The first OPEN spells the file in small letters and still belongs to IN-F. The WRITE without
    // a file and the DELETE of NOSUCH match no SELECT and must leave the counts as they are.
    a.faithful.file_uses = {io_of(file_verb::open, "in-f", open_mode::input), io_of(file_verb::open, "OUT-F", open_mode::output),
                            io_of(file_verb::open, "IN-F", open_mode::input), io_of(file_verb::read, "IN-F"), io_of(file_verb::read, "IN-F"),
                            io_of(file_verb::write, "OUT-F"), io_of(file_verb::write, ""), io_of(file_verb::delete_record, "NOSUCH"),
                            io_of(file_verb::open, "IN-F", open_mode::i_o)};
    vmap::program_data b = faithful_program("src/B.CBL", "B");
    // infile is a word and joins INFILE of the first program; 'OUT.DAT' is a literal and stays
    // apart from 'out.dat'.
    b.faithful.selected_files = {file_of("MASTER", "infile", false), file_of("O2", "OUT.DAT", true)};
    b.faithful.file_uses = {io_of(file_verb::open, "MASTER", open_mode::extend), io_of(file_verb::open, "MASTER", open_mode::i_o),
                            io_of(file_verb::rewrite, "MASTER"), io_of(file_verb::delete_record, "MASTER")};
    const vmap::code_base cb = vmap::build_code_base({a, b});
    std::string got;
    for (const vmap::file_use& f : cb.files) {
        got += "[" + f.assign + (f.literal ? "'" : "");
        for (const vmap::file_user& u : f.users) {
            got += " " + std::to_string(u.program) + " " + u.select + ":";
            for (const std::string& m : u.modes) got += m + ",";
            // The four counts are written as digits side by side, reads, writes, rewrites,
            // deletes: 2000 is two READs. This stays readable while each is below 10.
            got += std::to_string(u.reads) + std::to_string(u.writes) + std::to_string(u.rewrites) +
                   std::to_string(u.deletes);
        }
        got += "]";
    }
    // MASTER was opened with extend first and i-o second, but the modes come out in a fixed order.
    // O2 was never opened and is listed with no mode.
    EXPECT_EQ(got, "[OUT.DAT' 1 O2:0000][out.dat' 0 OUT-F:output,0100][INFILE 0 IN-F:input,i-o,2000 1 MASTER:i-o,extend,0011]");
    // One index per SELECT in the program's order: IN-F is the third file of the list, OUT-F the
    // second.
    EXPECT_EQ(cb.facts[0].files, (std::vector<int>{2, 1}));
    EXPECT_EQ(cb.facts[1].file_count, 2u);
    EXPECT_EQ(cb.summary.files, 3);
}

TEST(code_base, each_file_of_the_facts_gets_one_page_and_lines_link_to_it) {
    vmap::program_data a = faithful_program("src/A.CBL", "A");
    // SHARED is read by both programs, ONLY-A by this one: five names in all, four different
    // files.
    a.faithful.files = {"src/A.CBL", "lib/SHARED", "lib/ONLY-A"};
    vmap::program_data b = faithful_program("src/B.CBL", "B");
    b.faithful.files = {"src/B.CBL", "lib/SHARED"};
    vmap::program_data core_only = program("src/C.CBL", "C");  // no faithful files: no lines to link
    const vmap::code_base cb = vmap::build_code_base({a, b, core_only});
    ASSERT_EQ(cb.text_files.size(), 4u);
    EXPECT_EQ(cb.facts[0].text_files, (std::vector<int>{0, 1, 2}));
    // The second program's list keeps its own order: its source is file 3, and the member it
    // shares is the file 1 already made for the first.
    EXPECT_EQ(cb.facts[1].text_files, (std::vector<int>{3, 1}));
    EXPECT_TRUE(cb.facts[2].text_files.empty());
    std::set<std::string> pages{cb.pages.begin(), cb.pages.end()};
    for (const vmap::member_use& m : cb.members) pages.insert(m.page);
    // The set already holds the pages of the programs and members, so insert fails for a text page
    // that would overwrite one of those, or another text page.
    for (const vmap::text_file& f : cb.text_files) EXPECT_TRUE(pages.insert(f.page).second) << f.page;
    // rfind from position 0 tests that the page's name begins with this prefix, with the member's
    // name in small letters.
    EXPECT_EQ(cb.text_files[1].page.rfind("src-shared-", 0), 0u) << cb.text_files[1].page;

    // file is an index into the program's own files and not into the code base's: for program 1,
    // file 1 leads through text_files to the shared page. An index out of range, a line of 0 or a
    // program without files gives no link.
    struct {
        size_t program;
        int file, line;
        std::string want;
    } cases[] = {
        {0, 0, 12, cb.text_files[0].page + "#L12"},
        {1, 1, 3, cb.text_files[1].page + "#L3"},  // the member both programs read
        {1, 2, 3, ""},                             // no third file in B
        {0, -1, 3, ""},
        {0, 0, 0, ""},                             // no line
        {2, 0, 5, ""},
    };
    for (const auto& c : cases) {
        vmap::fact_line at;
        at.file = c.file;
        at.line = c.line;
        EXPECT_EQ(vmap::line_href(cb, c.program, at), c.want) << c.program << " " << c.file << " " << c.line;
    }
}

// The pages' impact is made from the code base in memory; `impact` reads
// map.json. Both must give every member, program, file and table the same
// reach. Two callers named in full-width and kanji letters sort one way in
// CP932 and the other in UTF-8: the paths' ties follow UTF-8, as map.json.
TEST(code_base, the_impact_in_memory_is_the_impact_of_its_map_json) {
    std::vector<vmap::program_data> ps = sample();
    // 82 60 sorts before the kanji's 88 9F in CP932. In UTF-8 the kanji begins with E4 and the
    // full-width letter with EF, so the order turns round.
    vmap::program_data fw = faithful_program("src/FW.CBL", "\x82\x60");  // full-width A
    vmap::program_data kanji = faithful_program("src/KANJI.CBL", "\x88\x9f");
    // The four programs of the sample come first, so this one becomes number 4, the kanji one 5
    // and DATA 6. All three call SUB01, each in another way.
    fw.faithful.calls = {call_of("SUB01", true, by_call)};
    kanji.faithful.calls = {call_of("WS-P", false, by_xctl, {"SUB01"})};
    vmap::program_data data = faithful_program("src/DATA.CBL", "DATA");
    data.faithful.sql_tables = {table_of(sql_kind::update, "SHOP", "ORDERS"), table_of(sql_kind::insert, "", "a'b")};
    data.faithful.selected_files = {file_of("IN-F", "INFILE", false)};
    data.faithful.file_uses = {io_of(file_verb::open, "IN-F", open_mode::input)};
    data.faithful.calls = {call_of("SUB01", true, by_link)};
    ps.push_back(fw);
    ps.push_back(kanji);
    ps.push_back(data);
    const vmap::code_base cb = vmap::build_code_base(std::move(ps));
    const vmap::cp932_converter c;
    // In this test the name parsed stands for this reading and hides the helper function.
    const vmap::map_reading parsed = vmap::parse_map_json(vmap::map_json_text(cb, c), "map.json");
    // Stops here when the text could not be read, since the comparisons below would then be made
    // against an empty or partial map.
    ASSERT_EQ(parsed.error, "");
    const vmap::read_map in_memory = vmap::map_of_code_base(cb, c);
    const vmap::map_impact from_json(parsed.map), from_memory(in_memory);
    // Writes program, distance, parent and how for each one reached, so the order of the list is
    // compared along with its contents.
    const auto text = [](const std::vector<vmap::reached>& all) {
        std::string out;
        for (const vmap::reached& r : all)
            out += std::to_string(r.program) + "/" + std::to_string(r.distance) + "/" + std::to_string(r.parent) + "/" +
                   r.how + " ";
        return out;
    };
    // The flag chooses the list the index points into: false for the members found, true for the
    // missing ones below.
    for (size_t i = 0; i < cb.members.size(); ++i)
        EXPECT_EQ(text(from_memory.of_member(i, false)), text(from_json.of_member(i, false))) << "member " << i;
    for (size_t i = 0; i < cb.missing.size(); ++i)
        EXPECT_EQ(text(from_memory.of_member(i, true)), text(from_json.of_member(i, true))) << "missing " << i;
    for (size_t i = 0; i < cb.programs.size(); ++i)
        EXPECT_EQ(text(from_memory.of_program(i)), text(from_json.of_program(i))) << "program " << i;
    for (size_t i = 0; i < cb.files.size(); ++i)
        EXPECT_EQ(text(from_memory.of_file(i)), text(from_json.of_file(i))) << "file " << i;
    for (size_t i = 0; i < cb.sql_tables.size(); ++i)
        EXPECT_EQ(text(from_memory.of_table(i)), text(from_json.of_table(i))) << "table " << i;
    // SUB01 (1) is called by MAIN (0), full-width A (4), kanji (5, an XCTL
    // of an identifier's name) and DATA (6, a CICS LINK); URIAGE... none.
    // UTF-8 order: DATA, MAIN, kanji, full-width A.
    EXPECT_EQ(text(from_memory.of_program(1)),
              "6/1/1/cics-link 0/1/1/static 5/1/1/cics-xctl dynamic 4/1/1/static ");
    ASSERT_EQ(cb.sql_tables.size(), 2u);
    // The full name joins schema and table with a dot, and bare_name keeps the table alone. The
    // unqualified a'b sorts before it at index 0.
    EXPECT_EQ(in_memory.sql_tables[1].name, "SHOP.ORDERS");
    EXPECT_EQ(in_memory.sql_tables[1].bare_name, "ORDERS");
}

// The parts of the code base made on a pool's threads side by side give the
// same code base as made one after the other: map.json, every page's name
// and the programs' facts.
TEST(code_base, made_on_a_pool_it_is_the_same) {
    // Makes the records anew for each code base, so that no build can start from records another
    // one has changed.
    const auto records = [] {
        std::vector<vmap::program_data> ps = sample();
        vmap::program_data a = faithful_program("src/A.CBL", "A");
        // The identifier's second candidate is the program itself, so a call to its own PROGRAM-ID
        // is among the links compared.
        a.faithful.calls = {call_of("SUB01", true, by_call), call_of("WS-P", false, by_xctl, {"SUB01", "A"})};
        a.faithful.sql_tables = {table_of(sql_kind::update, "SHOP", "ORDERS"), table_of(sql_kind::select, "", "T")};
        a.faithful.selected_files = {file_of("IN-F", "INFILE", false), file_of("OUT-F", "out.dat", true)};
        a.faithful.file_uses = {io_of(file_verb::open, "IN-F", open_mode::input), io_of(file_verb::read, "IN-F")};
        a.faithful.files = {"src/A.CBL", "lib/CPYA", "lib/ONLY-A"};
        vmap::program_data b = faithful_program("src/B.CBL", "B");
        b.faithful.calls = {call_of("A", true, by_call)};
        b.faithful.sql_tables = {table_of(sql_kind::cursor, "shop", "orders")};
        b.faithful.selected_files = {file_of("MASTER", "infile", false)};
        b.faithful.files = {"src/B.CBL", "lib/CPYA"};
        // CPYA is a member here, in the sample's programs and among the files of the facts, and
        // MISS2 is missing in MAIN as well. Such shared names are where the order of work on
        // several threads could show.
        b.parts = {part("CPYA", "lib/CPYA"), part("CPYB", "lib/CPYB"), part("MISS2", "")};
        ps.push_back(a);
        ps.push_back(b);
        return ps;
    };
    // The pages of each kind in their order, so two pages that changed places would be noticed.
    const auto pages = [](const vmap::code_base& cb) {
        std::string out;
        for (const std::string& p : cb.pages) out += p + " ";
        for (const vmap::member_use& m : cb.members) out += m.page + " ";
        for (const vmap::sql_table_use& t : cb.sql_tables) out += t.page + " ";
        for (const vmap::file_use& f : cb.files) out += f.page + " ";
        for (const vmap::text_file& f : cb.text_files) out += f.page + " ";
        return out;
    };
    const auto facts = [](const vmap::code_base& cb) {
        std::string out;
        // The semicolon closes a list, so that a number moved from one list into the next changes
        // the text even though the numbers are the same.
        const auto put = [&out](const auto& list) {
            for (const auto& x : list) out += std::to_string(x) + ",";
            out += ";";
        };
        for (const vmap::program_facts& f : cb.facts) {
            // These lists hold indices into other parts of the code base, so they also show
            // whether those parts came out in the same order.
            put(f.calls), put(f.tree_calls), put(f.unused_calls), put(f.tree_links), put(f.unused_links);
            put(f.ambiguous_in), put(f.part_members), put(f.sql_tables), put(f.files), put(f.text_files);
            out += std::to_string(f.missing_parts) + " " + std::to_string(f.unused_sections) + " " +
                   std::to_string(f.table_count) + " " + std::to_string(f.file_count) + "\n";
        }
        for (const std::vector<int>& callers : cb.callers) put(callers);
        return out;
    };
    const vmap::cp932_converter c;
    const vmap::code_base alone = vmap::build_code_base(records());
    // Four different files from five names, as lib/CPYA is in both. With the tables' count below,
    // this makes sure that the comparisons have something to compare.
    ASSERT_EQ(alone.text_files.size(), 4u);
    ASSERT_EQ(alone.sql_tables.size(), 2u);
    // With 0 threads each batch runs on the thread that starts it, 1 adds a single thread, and
    // with 3 several tasks can run at once.
    for (int threads : {0, 1, 3}) {
        vmap::task_pool pool(threads);
        const vmap::code_base shared = vmap::build_code_base(records(), {}, &pool);
        EXPECT_EQ(vmap::map_json_text(shared, c), vmap::map_json_text(alone, c)) << threads;
        EXPECT_EQ(pages(shared), pages(alone)) << threads;
        EXPECT_EQ(facts(shared), facts(alone)) << threads;
    }
}
