// The module tree drawn from relations given as data: the same lines as
// vantrel's own drawing of the same tables, over small sources and the
// shared corpus, and names and descriptions past the core's field sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "map/from_core.h"
#include "map/procedure_tree.h"
#include "map/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The relations of the core's record, given back as another reader would.
vmap::procedure_tree_input input_of(const vmap::program_data& p) {
    vmap::procedure_tree_input in;
    in.root = p.entries.empty() ? "" : p.entries[0].callee;
    for (size_t i = 1; i < p.entries.size(); ++i)
        in.entries.push_back({p.entries[i].caller, p.entries[i].callee, p.entries[i].kind});
    in.described = p.sections;
    return in;
}

// Whether the drawing of the record's relations is the record's own; the
// first difference otherwise. The record's descriptions are tidied once
// already: the sources here never begin one with its name twice.
std::string same_as_core(const vmap::program_data& p) {
    const vmap::procedure_tree t = vmap::draw_procedure_tree(input_of(p));
    if (!t.drawn) return "not drawn: " + t.not_drawn;
    auto compare = [](const std::vector<vmap::tree_line>& a, const std::vector<vmap::tree_line>& b,
                      const char* what) -> std::string {
        if (a.size() != b.size())
            return std::string(what) + ": " + std::to_string(a.size()) + " lines, not " + std::to_string(b.size());
        for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i])) return std::string(what) + " line " + std::to_string(i) + ": " + a[i].name;
        return "";
    };
    std::string d = compare(t.tree, p.tree, "tree");
    if (d.empty()) d = compare(t.unused_trees, p.unused_trees, "unused");
    if (d.empty() && !(t.unperformed == p.unperformed)) d = "unperformed";
    return d;
}

std::string fixed(std::initializer_list<const char*> texts) {
    std::string out;
    for (const char* t : texts) out += std::string("000000") + t + "\n";
    return out;
}

class procedure_tree_test : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = map_test::make_scratch_folder("procedure-tree");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

TEST_F(procedure_tree_test, draws_as_the_core_draws_small_sources) {
    std::string many;  // 200 sections performed from the first: a tree drawn in parts
    for (int i = 0; i < 200; ++i) many += "000000     PERFORM S" + std::to_string(i) + ".\n";
    for (int i = 0; i < 200; ++i)
        many += "000000 S" + std::to_string(i) + " SECTION.\n000000     PERFORM S" + std::to_string((i * 7) % 200) + ".\n";
    const std::string sources[] = {
        fixed({" PROCEDURE DIVISION.", " MAIN SECTION.", "     PERFORM A.", "     PERFORM B.", "     CALL 'SUB'.",
               "*    A first", " A SECTION.", "     PERFORM B.", " B SECTION.", "     PERFORM A.",
               "*    C never", " C SECTION.", "     PERFORM B.", "*    D alone", " D SECTION.", "     EXIT."}),
        fixed({" IDENTIFICATION DIVISION.", " PROGRAM-ID. P1.", " PROCEDURE DIVISION.", "     PERFORM X.",
               " X SECTION.", "     PERFORM X.", " Y SECTION.", "     PERFORM Z.", " Z SECTION.", "     PERFORM Y."}),
        fixed({" IDENTIFICATION DIVISION.", " PROGRAM-ID. P2.", " DATA DIVISION."}),
        fixed({" PROGRAM-ID. P3.", " PROCEDURE DIVISION.", " M SECTION.", "     PERFORM N.", "*    N  tidied",
               " N SECTION.", "*    N again", " N SECTION."}),
        fixed({" PROGRAM-ID. P4.", " PROCEDURE DIVISION.", " M SECTION.", "     EXIT."}) + many,
    };
    vmap::core_reader reader({{}, "default"});
    int n = 0;
    for (const std::string& text : sources) {
        const std::string path = dir_ + "/S" + std::to_string(n++) + ".CBL";
        std::ofstream(path, std::ios::binary) << text;
        const vmap::program_data p = reader.read(path);
        ASSERT_EQ(p.status, vmap::read_status::read) << path;
        if (p.program_name.empty()) {
            EXPECT_EQ(p.tree.size(), 1u) << path;  // the core's nameless root performs nothing
            EXPECT_GT(vmap::draw_procedure_tree(input_of(p)).tree.size(), 1u) << path;  // the map's does
            continue;
        }
        EXPECT_EQ(same_as_core(p), "") << path;
    }
}

// The files of the shared corpus in name order; none when it is not there.
std::vector<std::string> corpus_sources() {
    const fs::path corpus = VANTREL_CORPUS_DIR;
    std::vector<std::string> sources;
    if (!fs::is_directory(corpus)) return sources;
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
        if (entry.is_regular_file()) sources.push_back(entry.path().string());
    std::sort(sources.begin(), sources.end());
    return sources;
}

// Every source of the shared corpus, in the three dialects.
TEST(procedure_tree_corpus, draws_as_the_core_draws_the_corpus) {
    const std::vector<std::string> sources = corpus_sources();
    if (sources.empty()) GTEST_SKIP() << "no corpus at " << VANTREL_CORPUS_DIR;
    size_t compared = 0;
    for (const char* dialect : {"default", "ibm", "hit"}) {
        vmap::core_reader reader({{}, dialect});
        for (const std::string& source : sources) {
            const vmap::program_data p = reader.read(source);
            // The core draws a nameless program's root without children;
            // the map's root performs what the program's first code does.
            if (p.status != vmap::read_status::read || p.program_name.empty()) continue;
            ++compared;
            EXPECT_EQ(same_as_core(p), "") << source << " (" << dialect << ")";
        }
    }
    EXPECT_GT(compared, 500u);
}

bool same_trees(const vmap::procedure_tree& a, const vmap::procedure_tree& b) {
    return a.drawn == b.drawn && a.not_drawn == b.not_drawn && a.tree == b.tree && a.unused_trees == b.unused_trees &&
           a.unperformed == b.unperformed;
}

// One drawer kept over many trees draws each as a fresh one: the corpus's
// programs one after another, large and small, forwards and backwards,
// with a refused table in between.
TEST(procedure_tree_corpus, one_drawer_draws_each_tree_as_a_fresh_one) {
    const std::vector<std::string> sources = corpus_sources();
    if (sources.empty()) GTEST_SKIP() << "no corpus at " << VANTREL_CORPUS_DIR;
    vmap::core_reader reader({{}, "default"});
    std::vector<vmap::procedure_tree_input> inputs;
    for (const std::string& source : sources) {
        const vmap::program_data p = reader.read(source);
        if (p.status == vmap::read_status::read) inputs.push_back(input_of(p));
    }
    vmap::procedure_tree_input refused;
    refused.root = "P";
    for (size_t i = 0; i <= vmap::tree_entries_max; ++i)
        refused.entries.push_back({"P", "S" + std::to_string(i), vmap::entry_kind::perform});
    inputs.insert(inputs.begin() + static_cast<std::ptrdiff_t>(inputs.size() / 2), refused);
    ASSERT_GT(inputs.size(), 500u);
    vmap::procedure_drawer drawer;
    for (int pass = 0; pass < 2; ++pass) {
        for (const vmap::procedure_tree_input& in : inputs)
            EXPECT_TRUE(same_trees(drawer.draw(in), vmap::draw_procedure_tree(in))) << in.root << " pass " << pass;
        std::reverse(inputs.begin(), inputs.end());
    }
}

vmap::tree_line line(int depth, const std::string& name, bool repeated = false) {
    vmap::tree_line l;
    l.depth = depth;
    l.name = name;
    l.repeated = repeated;
    return l;
}

TEST(procedure_tree_names, names_and_descriptions_past_the_core_fields_are_drawn_whole) {
    const std::string long_a(40, 'A');                     // 40 bytes: past the 31 the core holds
    const std::string long_b = std::string(31, 'A') + "B";  // shares the first 31 bytes with long_a
    const std::string kanji = "\x93\xBE\x88\xD3\x90\xE6\x83\x60\x83\x46\x83\x62\x83\x4E\x8F\x88\x97\x9D";  // 18 bytes
    const std::string long_desc = long_a + "  " + std::string(70, 'x');
    vmap::procedure_tree_input in;
    in.root = "";  // a program without a name still has its root
    in.entries = {{"", long_a, vmap::entry_kind::perform},
                  {"", long_b, vmap::entry_kind::perform},
                  {long_a, kanji + kanji, vmap::entry_kind::perform},
                  {long_b, kanji + kanji, vmap::entry_kind::perform},
                  {"?Q", "[" + long_b + "]", vmap::entry_kind::call}};
    in.described = {{long_a, long_desc}, {"UNUSED", "UNUSED  never"}};
    const vmap::procedure_tree t = vmap::draw_procedure_tree(in);
    ASSERT_TRUE(t.drawn) << t.not_drawn;
    const vmap::tree_line expected[] = {line(0, ""), line(1, long_a), line(2, kanji + kanji), line(1, long_b),
                                        line(2, kanji + kanji, true)};
    ASSERT_EQ(t.tree.size(), std::size(expected));
    for (size_t i = 0; i < t.tree.size(); ++i) {
        EXPECT_EQ(t.tree[i].name, expected[i].name) << i;
        EXPECT_EQ(t.tree[i].depth, expected[i].depth) << i;
        EXPECT_EQ(t.tree[i].repeated, expected[i].repeated) << i;
    }
    EXPECT_TRUE(t.tree[1].has_desc);
    EXPECT_EQ(t.tree[1].desc, std::string(70, 'x'));  // tidied, and not cut at 63 bytes
    EXPECT_FALSE(t.tree[3].has_desc);                  // long_b is not long_a
    ASSERT_EQ(t.unused_trees.size(), 2u);              // "?Q" is drawn as a name, not as a debug line
    EXPECT_EQ(t.unused_trees[0].name, "?Q");
    EXPECT_EQ(t.unused_trees[1].name, "[" + long_b + "]");
    EXPECT_EQ(t.unused_trees[1].kind, vmap::entry_kind::call);
    ASSERT_EQ(t.unperformed.size(), 1u);
    EXPECT_EQ(t.unperformed[0].name, "UNUSED");
    EXPECT_EQ(t.unperformed[0].desc, "never");
}

TEST(procedure_tree_names, tables_past_the_core_capacity_are_refused_with_a_reason) {
    struct {
        size_t entries, described;
        bool drawn;
        const char* reason;
    } cases[] = {
        {vmap::tree_entries_max, vmap::tree_described_max, true, ""},
        {vmap::tree_entries_max + 1, 0, false, "more than 899 PERFORM and CALL relations"},
        {0, vmap::tree_described_max + 1, false, "more than 500 described procedures"},
    };
    for (const auto& c : cases) {
        vmap::procedure_tree_input in;
        in.root = "P";
        for (size_t i = 0; i < c.entries; ++i) in.entries.push_back({"P", "S" + std::to_string(i), vmap::entry_kind::perform});
        in.entries.push_back({"P", "S0", vmap::entry_kind::perform});  // a repeated pair takes no slot
        for (size_t i = 0; i < c.described; ++i) in.described.push_back({"S" + std::to_string(i), "d"});
        const vmap::procedure_tree t = vmap::draw_procedure_tree(in);
        EXPECT_EQ(t.drawn, c.drawn) << c.entries << " " << c.described;
        EXPECT_EQ(t.not_drawn, c.reason);
        if (c.drawn) {
            EXPECT_GT(t.tree.size(), c.entries);  // drawn in parts: the first level twice
        }
    }
}

}  // namespace
