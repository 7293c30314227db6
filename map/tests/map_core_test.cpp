// The seam on small sources: what from_core takes from the core's scan and
// report, and the tree drawing that must give the core's own line counts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "map/from_core.h"
#include "map/tree_drawing.h"

namespace {

namespace fs = std::filesystem;

class map_core : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/map-core-XXXXXX";
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/map-core-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        ASSERT_NE(mkdtemp(buffer.data()), nullptr) << name;
        dir_ = buffer.data();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& bytes) {
        fs::path path = fs::path(dir_) / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::string dir_;
};

// Fixed-format lines: sequence area, then the text from column 7.
std::string lines(std::initializer_list<const char*> texts) {
    std::string out;
    for (const char* t : texts) out += std::string("000000") + t + "\r\n";
    return out;
}

TEST_F(map_core, parts_sections_and_tree_of_one_source) {
    write("lib2/tokui.cpy", lines({"*    \x93\xBE\x88\xD3\x90\xE6", " 01  REC PIC X."}));  // title 得意先
    const std::string source = write("PROG.CBL", lines({
        " IDENTIFICATION DIVISION.",
        " PROGRAM-ID. PROG.",
        " DATA DIVISION.",
        " WORKING-STORAGE SECTION.",
        "     COPY TOKUI.",
        "     COPY 'NOPE'.",
        " LINKAGE SECTION.",
        " PROCEDURE DIVISION.",
        " MAIN-PROC SECTION.",
        "     PERFORM A-PROC.",
        "     PERFORM B-PROC.",
        "     CALL 'SUB01'.",
        "*    A-PROC first",
        " A-PROC SECTION.",
        "     PERFORM B-PROC.",
        " B-PROC SECTION.",
        "     EXIT.",
        "*    C-PROC never",
        " C-PROC SECTION.",
        "     PERFORM B-PROC.",
    }));
    vmap::begin_core({{dir_ + "/lib1", dir_ + "/lib2/"}, "default"});
    vmap::program_data p = vmap::read_program(source);
    vmap::end_core();

    EXPECT_EQ(p.status, vmap::read_status::read);
    EXPECT_EQ(p.warning, "");
    EXPECT_EQ(p.program_name, "PROG");
    ASSERT_EQ(p.parts.size(), 2u);
    EXPECT_EQ(p.parts[0].member, "TOKUI");
    EXPECT_TRUE(p.parts[0].found);
    EXPECT_EQ(p.parts[0].file, dir_ + "/lib2/tokui.cpy");  // second directory, case-blind, ".CPY"
    EXPECT_EQ(p.parts[0].title, "[\x93\xBE\x88\xD3\x90\xE6]");
    EXPECT_EQ(p.parts[1].member, "'NOPE'");
    EXPECT_FALSE(p.parts[1].found);
    EXPECT_EQ(p.parts[1].error, "No such file or directory");
    EXPECT_EQ(p.data_sections, (std::vector<std::string>{"WORKING-STORAGE", "LINKAGE"}));

    struct line {
        int depth;
        const char* name;
        bool repeated;
    };
    const line tree[] = {{0, "PROG", false},  {1, "A-PROC", false}, {2, "B-PROC", false},
                         {1, "B-PROC", true}, {1, "['SUB01']", false}};
    ASSERT_EQ(p.tree.size(), std::size(tree));
    for (size_t i = 0; i < p.tree.size(); ++i) {
        EXPECT_EQ(p.tree[i].depth, tree[i].depth) << i;
        EXPECT_EQ(p.tree[i].name, tree[i].name) << i;
        EXPECT_EQ(p.tree[i].repeated, tree[i].repeated) << i;
    }
    EXPECT_EQ(p.tree[4].kind, vmap::entry_kind::call);
    EXPECT_TRUE(p.tree[1].has_desc);
    EXPECT_EQ(p.tree[1].desc, "first");  // the section's name is tidied away
    ASSERT_EQ(p.unused_trees.size(), 2u);  // C-PROC performs B-PROC, and nothing performs C-PROC
    EXPECT_EQ(p.unused_trees[0].name, "C-PROC");
    EXPECT_EQ(p.unused_trees[1].name, "B-PROC");
    EXPECT_EQ(p.entries.size(), 6u);
    EXPECT_EQ(p.entries[0].kind, vmap::entry_kind::root);
    EXPECT_EQ(p.counts[1], 6);  // heading and five lines
    EXPECT_EQ(p.counts[2], 2 + 2 + static_cast<int>(p.unperformed.size()));
}

TEST_F(map_core, unreadable_source_and_full_table) {
    std::string many = lines({" PROGRAM-ID. BIG.", " PROCEDURE DIVISION.", " MAIN SECTION."});
    for (int i = 0; i < 1000; ++i) many += "000000     PERFORM P" + std::to_string(i) + ".\r\n";
    const std::string big = write("BIG.CBL", many);
    const std::string small = write("SMALL.CBL", lines({" PROGRAM-ID. SMALL.", " PROCEDURE DIVISION.",
                                                        " MAIN SECTION.", "     PERFORM X."}));
    // Over the size drawn in one piece, with sections performed from several
    // places: the drawing must still give the core's counts (warning empty).
    std::string parts = lines({" PROGRAM-ID. MID.", " PROCEDURE DIVISION.", " MAIN SECTION."});
    for (int i = 0; i < 150; ++i) parts += "000000     PERFORM Q" + std::to_string(i % 120) + ".\r\n";
    for (int i = 0; i < 60; ++i)
        parts += "000000 Q" + std::to_string(i) + " SECTION.\r\n000000     PERFORM Q" + std::to_string(i + 1) +
                 ".\r\n000000     PERFORM Q" + std::to_string((i * 7) % 120) + ".\r\n";
    const std::string mid = write("MID.CBL", parts);
    vmap::begin_core({{}, "default"});
    vmap::program_data split = vmap::read_program(mid);
    EXPECT_GT(split.entries.size(), static_cast<size_t>(vmap::single_tree_max));
    EXPECT_EQ(split.warning, "");
    EXPECT_GT(split.tree.back().tree, 0);
    vmap::program_data gone = vmap::read_program(dir_ + "/NOT-THERE.CBL");
    vmap::program_data stopped = vmap::read_program(big);
    vmap::program_data after = vmap::read_program(small);  // the run goes on after a stop
    vmap::end_core();
    EXPECT_EQ(gone.status, vmap::read_status::unreadable);
    EXPECT_EQ(gone.error, "No such file or directory");
    EXPECT_EQ(stopped.status, vmap::read_status::stopped);
    EXPECT_EQ(stopped.table_overflow, "perform");
    EXPECT_EQ(after.status, vmap::read_status::read);
    EXPECT_EQ(after.warning, "");
    ASSERT_EQ(after.tree.size(), 2u);
    EXPECT_EQ(after.tree[1].name, "X");
}

// A table made by hand: numbers as the core gives them (0 the empty name).
vmap::table_copy chain_table(int entries) {
    vmap::table_copy t;
    t.entries.push_back({"", "ROOT", 0, 1});
    t.name_count = 2;
    for (int i = 1; i < entries; ++i) {
        // The root performs S1 .. Sn-1; each Sk performs Sk+1.
        t.entries.push_back({"ROOT", "S" + std::to_string(i), 1, 1 + i});
        ++t.name_count;
    }
    return t;
}

TEST(tree_drawing, small_tree_in_one_piece) {
    vmap::table_copy t = chain_table(4);
    t.entries.push_back({"S1", "S2", 2, 3});  // S2 under S1 first, then again under ROOT
    t.sections.push_back({"S2", "two", 3});
    t.sections.push_back({"S9", "never", static_cast<int>(t.name_count++)});
    vmap::drawing d = vmap::draw_tables(t);
    ASSERT_EQ(d.tree.size(), 5u);
    EXPECT_EQ(d.tree[1].name, "S1");
    EXPECT_EQ(d.tree[2].name, "S2");
    EXPECT_EQ(d.tree[2].depth, 2);
    EXPECT_EQ(d.tree[2].desc, "two");
    EXPECT_FALSE(d.tree[2].repeated);
    EXPECT_EQ(d.tree[3].name, "S2");
    EXPECT_TRUE(d.tree[3].repeated);
    EXPECT_EQ(d.tree_chapter_lines, 6);
    ASSERT_EQ(d.unperformed.size(), 1u);
    EXPECT_EQ(d.unperformed[0].name, "S9");
    EXPECT_EQ(d.unused_chapter_lines, 3);
}

TEST(tree_drawing, large_tree_drawn_in_parts) {
    vmap::table_copy t = chain_table(vmap::single_tree_max + 1);
    vmap::drawing d = vmap::draw_tables(t);
    // The root and its first level, then each first-level section alone.
    const size_t first = static_cast<size_t>(vmap::single_tree_max);
    ASSERT_EQ(d.tree.size(), 1 + 2 * first);
    EXPECT_EQ(d.tree[first].tree, 0);
    EXPECT_EQ(d.tree[first + 1].tree, 1);
    EXPECT_EQ(d.tree[first + 1].depth, 0);
    EXPECT_EQ(d.tree[first + 1].name, "S1");
    EXPECT_EQ(d.tree_chapter_lines, 1 + static_cast<int>(d.tree.size()) + static_cast<int>(first) + 1);
    EXPECT_EQ(d.unused_chapter_lines, 0);
}

TEST(tree_drawing, no_procedure_division) {
    vmap::drawing d = vmap::draw_tables(vmap::table_copy{});
    EXPECT_TRUE(d.tree.empty());
    EXPECT_EQ(d.tree_chapter_lines, 1);
}

}  // namespace
