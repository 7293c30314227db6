// The report's drawing: the description tidy, print_tree on its own, and
// the chapters as written, from tables made directly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "report/drawing.h"
#include "report/report.h"
#include "report/texts.h"
#include "scan/tables.h"
#include "tests/unit/byte_dump.h"
#include "tests/unit/run_pieces.h"

namespace {

struct tidy_case {
    const char* name;
    const char* desc;
    const char* tidied;
};

// Includes the forms that no comment line can produce (a leading blank, an
// empty name).
const tidy_case tidy_cases[] = {
    {"A100", "A100", ""},                             // exactly the name
    {"A100", "A100      ", ""},                       // the name and blanks
    {"A100", "A100   MAIN  LOOP  ", "MAIN  LOOP  "},  // blanks inside and after stay
    {"A100", "A1000 ROUTINE", "0 ROUTINE"},           // plain prefix, no boundary
    {"A100", " A100 ROUTINE", " A100 ROUTINE"},       // nothing skipped before the name
    {"A100", "SEE A100", "SEE A100"},                 // the name later in the text
    {"A100", "A10", "A10"},                           // shorter than the name
    {"A100", "a100 ROUTINE", "a100 ROUTINE"},         // case counts
    {"", "   LEADING BLANKS", "LEADING BLANKS"},      // an empty name always matches
    {"", "NO BLANKS", "NO BLANKS"},
    {"A100", "A100\tTAB", "\tTAB"},                   // only 0x20 is a blank
    {"A100", "A100\x81\x40\x8A\xBF", "\x81\x40\x8A\xBF"},  // nor is a full-width space
    {"\x8A\xBF", "\x8A\xBF \x8E\x9A", "\x8E\x9A"},    // double-byte names compare bytewise
};

TEST(description_tidy, table_of_descriptions) {
    run_pieces run;  // no -M: the tidy is made all the same
    for (const tidy_case& c : tidy_cases) add_section(*run.tables, c.name, c.desc);
    report_drawing& d = *run.drawing;
    d.tables = run.tables.get();
    tidy_descriptions(d);
    int k = 0;
    for (const tidy_case& c : tidy_cases) {
        EXPECT_EQ(escaped(tidied_description(d, k)), escaped(c.tidied))
            << "entry " << k << ", name '" << escaped(c.name) << "', description '" << escaped(c.desc) << "'";
        // The tables keep the description as the scan recorded it.
        EXPECT_STREQ(run.tables->section_table[k].desc, c.desc);
        ++k;
    }
}

using edge_list = std::vector<std::pair<const char*, const char*>>;
using section_list = std::vector<std::pair<const char*, const char*>>;

// Tables of program PROG with the edges (callees in brackets are CALLs)
// and the descriptions, as the scan leaves them.
void make_tables(run_pieces& run, const edge_list& edges, const section_list& sections) {
    for (const auto& s : sections) add_section(*run.tables, s.first, s.second);
    set_root(*run.tables, "PROG");
    for (const auto& e : edges)
        add_edge(*run.tables, e.first, e.second, e.second[0] == '[' ? entry_call : entry_perform);
    end_tables(*run.tables);
}

// The drawn lines as "depth:name", "*" after a repeated name, a blank line as "-".
std::vector<std::string> shown_lines(const report_drawing& d, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i) {
        const drawn_line& l = d.lines[i];
        out.push_back(l.kind == drawn_blank ? "-" : std::to_string(l.depth) + ":" + l.name + (l.repeated ? "*" : ""));
    }
    return out;
}

// A drawing of the run's tables with no line drawn and no mark set yet.
report_drawing& fresh_drawing(run_pieces& run) {
    report_drawing& d = *run.drawing;
    draw_report(d, *run.model);
    for (bool& mark : d.expanded) mark = false;
    for (bool& mark : d.index.name_expanded) mark = false;
    d.line_count = 0;
    d.root_name = run.tables->perform_table[0].callee;
    d.root_number = run.tables->perform_table[0].callee_number;
    return d;
}

TEST(print_tree, draws_depth_first_and_expands_each_entry_once) {
    struct tree_case {
        const char* what;
        edge_list edges;
        std::vector<std::string> lines;
    };
    const tree_case cases[] = {
        {"the root alone", {}, {"0:PROG"}},
        {"a shared section shows its subtree under its first occurrence",
         {{"PROG", "S1"}, {"PROG", "S2"}, {"S1", "S3"}, {"S2", "S3"}, {"S3", "S4"}},
         {"0:PROG", "1:S1", "2:S3", "3:S4", "1:S2", "2:S3*"}},
        {"a section that performs itself",
         {{"PROG", "X"}, {"X", "P"}, {"X", "X"}, {"X", "Q"}},
         {"0:PROG", "1:X", "2:P", "2:X*", "3:Q"}},
        {"a CALL gets no children", {{"PROG", "[SUB]"}, {"SUB", "Z"}}, {"0:PROG", "1:[SUB]"}},
        {"a cycle ends", {{"PROG", "A"}, {"A", "B"}, {"B", "A"}}, {"0:PROG", "1:A", "2:B", "3:A*"}},
    };
    for (const tree_case& c : cases) {
        run_pieces run;
        make_tables(run, c.edges, {});
        report_drawing& d = fresh_drawing(run);
        tree_walk walk{d, 0, nullptr, 0};
        print_tree(walk, 0, unlimited_depth);
        EXPECT_EQ(shown_lines(d, 0, d.line_count), c.lines) << c.what;
        EXPECT_EQ(walk.tree_depth, 0) << c.what;
    }
}

TEST(print_tree, collects_entries_at_the_depth_limit) {
    run_pieces run;
    make_tables(run, {{"PROG", "A"}, {"A", "B"}, {"PROG", "C"}}, {});
    report_drawing& d = fresh_drawing(run);
    int leaves[perform_slots];
    tree_walk walk{d, 0, leaves, 0};
    print_tree(walk, 0, 1);
    EXPECT_EQ(shown_lines(d, 0, d.line_count), (std::vector<std::string>{"0:PROG", "1:A", "1:C"}));
    ASSERT_EQ(walk.leaf_count, 2);
    EXPECT_EQ(leaves[0], 1);
    EXPECT_EQ(leaves[1], 3);
    EXPECT_TRUE(d.expanded[0]);
    EXPECT_FALSE(d.expanded[1]);  // collected, not expanded
}

// The chapters as the document and the console get them.
struct chapter_case {
    const char* what;
    edge_list edges;
    section_list sections;
    std::string tree;    // the module tree's lines after its heading
    std::string unused;  // the unused chapter after its heading, or "" when not written
};

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

int lines_in(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(write_report, chapters_from_the_drawing) {
    const chapter_case cases[] = {
        {"every entry reached, every section performed",
         {{"PROG", "S1"}, {"S1", "[SUB01]"}},
         {{"S1", "S1 MAIN LOOP"}, {"PROG", "THE PROGRAM"}},
         "PROG     (THE PROGRAM)\n S1     (MAIN LOOP)\n  [SUB01]\n", ""},
        {"a description that is only the name", {{"PROG", "S1"}}, {{"S1", "S1"}}, "PROG\n S1     ()\n", ""},
        {"a section recorded twice shows its first description",
         {{"PROG", "S1"}}, {{"S1", "FIRST"}, {"S1", "SECOND"}}, "PROG\n S1     (FIRST)\n", ""},
        {"an unperformed section that performs: its tree, not listed (it was the last tree)",
         {{"PROG", "A"}, {"S", "T"}}, {{"S", "D"}}, "PROG\n A\n", "S     (D)\n T\n"},
        {"two unreached performers: both trees, only the first listed",
         {{"S1", "A"}, {"S2", "B"}}, {{"S1", "ONE"}, {"S2", "TWO"}},
         "PROG\n", "S1     (ONE)\n A\nS2     (TWO)\n B\nS1      (ONE)\n"},
        {"an unreached performer performed by a later one",
         {{"S2", "X"}, {"S1", "S2"}}, {}, "PROG\n", "S2\n X\nS1\n S2\n"},
        {"a described section that neither performs nor is performed",
         {{"PROG", "A"}}, {{"LONE", "ALONE"}, {"LONE", "AGAIN"}},
         "PROG\n A\n", "LONE      (ALONE)\nLONE      (AGAIN)\n"},
    };
    for (const chapter_case& c : cases) {
        run_pieces run;
        make_tables(run, c.edges, c.sections);
        write_report(*run.doc, run.console.sink, *run.model, *run.drawing);
        std::string console = run.console.output();
        std::string expected = crlf(std::string(TEXT_TREE_HEADING) + c.tree);
        if (!c.unused.empty()) expected += crlf(std::string("\n\n\n") + TEXT_UNUSED_HEADING + c.unused);
        EXPECT_EQ(run.document_bytes(), expected) << c.what << "\n" << escaped(run.document_bytes());
        const int unused_lines = c.unused.empty() ? 0 : 2 + lines_in(c.unused);
        char counts[256];
        std::snprintf(counts, sizeof counts,
                      FORMAT_PARTS_COUNT TEXT_TREE_LABEL FORMAT_CHAPTER_COUNT TEXT_UNUSED_LABEL FORMAT_CHAPTER_COUNT,
                      0, 1 + lines_in(c.tree), unused_lines);
        EXPECT_EQ(console, counts) << c.what;
        const report_counts& n = run.drawing->counts;
        EXPECT_EQ(n.parts, 0) << c.what;
        EXPECT_EQ(n.module_tree, 1 + lines_in(c.tree)) << c.what;
        EXPECT_EQ(n.unused, unused_lines) << c.what;
        // The tables stay as the scan left them.
        EXPECT_STREQ(run.tables->perform_table[0].callee, "PROG") << c.what;
        for (int i = 1; i <= run.tables->perform_last; ++i)
            EXPECT_NE(run.tables->perform_table[i].caller[0], 0) << c.what;
    }
}

TEST(write_report, split_mode_above_180_entries) {
    run_pieces run;
    edge_list edges;
    std::vector<std::string> names;
    for (int n = 1; n <= 180; ++n) names.push_back("S" + std::to_string(n));
    for (const std::string& n : names) edges.emplace_back("PROG", n.c_str());
    edges.emplace_back("S1", "S2");  // S2 is drawn under S1 first
    make_tables(run, edges, {});
    ASSERT_EQ(run.tables->perform_last, 181);
    write_report(*run.doc, run.console.sink, *run.model, *run.drawing);
    std::string tree = "PROG\n";
    for (const std::string& n : names) tree += " " + n + "\n";
    tree += "\nS1\n S2\n\nS2\n";
    for (int n = 3; n <= 180; ++n) tree += "\nS" + std::to_string(n) + "\n";
    tree += "\n";
    EXPECT_EQ(run.document_bytes(), crlf(std::string(TEXT_TREE_HEADING) + tree));
    // Only S2's own part repeats a name: its subtree was begun under S1.
    std::vector<std::string> repeated;
    for (const std::string& l : shown_lines(*run.drawing, 0, run.drawing->tree_end))
        if (l.back() == '*') repeated.push_back(l);
    EXPECT_EQ(repeated, std::vector<std::string>{"0:S2*"});
}

}  // namespace
