// Pages built from records made by hand: links, marks, the tree's nesting
// and hostile names; and the folder walk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <thread>

#include "map/console.h"
#include "map/faithful.h"
#include "map/html.h"
#include "map/outputs.h"
#include "map/site.h"
#include "map/task_pool.h"
#include "map/tree_svg.h"
#include "map/walk.h"

namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

vmap::tree_line line(int depth, const std::string& name, vmap::entry_kind kind, bool children = false,
                     bool repeated = false) {
    vmap::tree_line l;
    l.depth = depth;
    l.name = name;
    l.kind = kind;
    l.has_children = children;
    l.repeated = repeated;
    return l;
}

vmap::code_base sample() {
    vmap::program_data main;
    main.source = "src/MAIN.CBL";
    main.program_name = "MAIN";
    main.dialect = "default";
    vmap::part_entry found;
    found.member = "CPY";
    found.found = true;
    found.file = "lib/CPY";
    found.title = "[title]";
    vmap::part_entry missing;
    missing.member = "GONE";
    missing.error = "No such file or directory";
    main.parts = {found, missing};
    main.entries = {{"", "MAIN", vmap::entry_kind::root}, {"MAIN", "A", vmap::entry_kind::perform},
                    {"MAIN", "['SUB']", vmap::entry_kind::call}, {"MAIN", "['NONE']", vmap::entry_kind::call}};
    main.tree = {line(0, "MAIN", vmap::entry_kind::root, true), line(1, "A", vmap::entry_kind::perform, true),
                 line(2, "B", vmap::entry_kind::perform), line(1, "A", vmap::entry_kind::perform, false, true),
                 line(1, "['SUB']", vmap::entry_kind::call), line(1, "['NONE']", vmap::entry_kind::call)};
    main.tree[1].has_desc = true;
    main.tree[1].desc = "<b>desc</b> & \"q\"";
    main.unperformed = {{"Z", "never"}};
    vmap::program_data sub;
    sub.source = "src/SUB.CBL";
    sub.program_name = "<script>SUB";
    sub.dialect = "default";
    sub.entries = {{"", sub.program_name, vmap::entry_kind::root}};
    sub.parts = {found};
    std::vector<vmap::program_data> ps{main, sub};
    // The CALL names the program by its file's base name.
    return vmap::build_code_base(std::move(ps));
}

TEST(site_pages, program_page_links_and_marks) {
    vmap::code_base cb = sample();
    vmap::cp932_converter c;
    const vmap::code_base_view view = vmap::make_code_base_view(cb, c);
    const vmap::site_input site{cb, view, nullptr};
    const std::string page = vmap::program_page(site, 0);
    EXPECT_NE(page.find("<a class=\"member\" href=\"" + cb.members[0].page + "\">CPY</a>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"member missing\">GONE</span> <span class=\"mark missing\">missing</span>"),
              std::string::npos);
    EXPECT_NE(page.find("<a class=\"call\" href=\"" + cb.pages[1] + "\">[&#39;SUB&#39;]</a>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"call unresolved\""), std::string::npos);
    EXPECT_EQ(count(page, "class=\"mark repeated\""), 1u);
    EXPECT_NE(page.find("(&lt;b&gt;desc&lt;/b&gt; &amp; &quot;q&quot;)"), std::string::npos);
    // Two lines with children: two subtrees, each closed.
    EXPECT_EQ(count(page, "<details open>"), 2u);
    EXPECT_EQ(count(page, "</details>"), 2u);
    EXPECT_EQ(count(page, "<ul"), count(page, "</ul>"));
    EXPECT_EQ(count(page, "<li>"), count(page, "</li>"));
    EXPECT_NE(page.find("<span class=\"name\">Z</span>"), std::string::npos);

    const std::string called = vmap::program_page(site, 1);
    EXPECT_NE(called.find("<h1>&lt;script&gt;SUB</h1>"), std::string::npos);
    EXPECT_NE(called.find("<a href=\"" + cb.pages[0] + "\">MAIN</a>"), std::string::npos);  // its caller
    EXPECT_EQ(count(called, "<script"), 1u);  // the site's own script only
}

TEST(site_pages, member_missing_and_graph_pages) {
    vmap::code_base cb = sample();
    vmap::cp932_converter c;
    const vmap::code_base_view view = vmap::make_code_base_view(cb, c);
    const vmap::site_input site{cb, view, nullptr};
    const std::string member = vmap::member_page(site, 0);
    EXPECT_NE(member.find("Copied by 2 programs"), std::string::npos);
    EXPECT_NE(member.find("&lt;script&gt;SUB"), std::string::npos);
    const std::string missing = vmap::missing_page(site);
    EXPECT_NE(missing.find(">GONE<"), std::string::npos);
    const std::string graph = vmap::call_graph_page(site);
    EXPECT_NE(graph.find("<td>SUB</td><td>static</td><td></td><td>base-name</td>"), std::string::npos);
    EXPECT_NE(graph.find("<td>NONE</td><td>static</td><td></td><td>unresolved</td>"), std::string::npos);
    const std::string index = vmap::index_page(site);
    EXPECT_EQ(index.find("<script>SUB"), std::string::npos);
    EXPECT_NE(index.find("\\u003cscript\\u003eSUB"), std::string::npos);  // in the rows' data, escaped
}

TEST(site_pages, pictures_of_tree_and_neighbourhood) {
    vmap::code_base cb = sample();
    vmap::cp932_converter c;
    vmap::graph_drawer drawer;
    const vmap::code_base_view view = vmap::make_code_base_view(cb, c);
    const vmap::site_input site{cb, view, &drawer};
    const std::string page = vmap::program_page(site, 0);
    EXPECT_EQ(count(page, "<svg"), 2u);  // the module tree and the CALL neighbourhood
    EXPECT_NE(page.find("xlink:href=\"" + cb.pages[1] + "\""), std::string::npos);
    const std::string called = vmap::program_page(site, 1);
    EXPECT_NE(called.find("&lt;script&gt;SUB"), std::string::npos);  // a label, escaped
    EXPECT_EQ(count(called, "<script"), 1u);
    const std::string graph = vmap::call_graph_page(site);  // laid out by Graphviz
    EXPECT_EQ(count(graph, "<svg"), 1u);
    EXPECT_NE(graph.find("xlink:href=\"" + cb.pages[1] + "\""), std::string::npos);
}

// A CALL target that two programs match equally well: the caller's page,
// both candidates' pages, the CALL graph, the index and the summary say it
// is ambiguous and link both; nobody counts it as a caller.
TEST(site_pages, ambiguous_call_target) {
    vmap::program_data main;
    main.source = "src/MAIN.CBL";
    main.program_name = "MAIN";
    main.dialect = "default";
    main.entries = {{"", "MAIN", vmap::entry_kind::root}, {"MAIN", "['DUP']", vmap::entry_kind::call}};
    main.tree = {line(0, "MAIN", vmap::entry_kind::root, true), line(1, "['DUP']", vmap::entry_kind::call)};
    vmap::program_data one = main, two = main;
    one.source = "a/DUP.CBL";
    two.source = "b/DUP.CBL";
    one.program_name = two.program_name = "DUP";
    one.entries = two.entries = {{"", "DUP", vmap::entry_kind::root}};
    one.tree = two.tree = {line(0, "DUP", vmap::entry_kind::root)};
    vmap::code_base cb = vmap::build_code_base({main, one, two});
    vmap::cp932_converter c;
    vmap::graph_drawer drawer;
    const vmap::code_base_view view = vmap::make_code_base_view(cb, c);
    const vmap::site_input site{cb, view, &drawer};
    const std::string both = "ambiguous: <a href=\"" + cb.pages[1] + "\">DUP</a>, <a href=\"" + cb.pages[2] + "\">DUP</a>";
    const std::string caller = vmap::program_page(site, 0);
    EXPECT_NE(caller.find("<span class=\"call ambiguous\" title=\"several programs of the code base have this name\">"
                          "[&#39;DUP&#39;]</span> <span class=\"mark ambiguous\">" + both + "</span>"),
              std::string::npos)
        << caller;
    EXPECT_NE(caller.find("DUP (ambiguous)"), std::string::npos);  // in the neighbourhood picture
    for (size_t k : {1, 2}) {
        const std::string callee = vmap::program_page(site, k);
        EXPECT_NE(callee.find("No program of the code base calls it."), std::string::npos);
        EXPECT_NE(callee.find("<h3>CALL targets that may name it (ambiguous)</h3>\n<ul class=\"plain\"><li><a href=\"" +
                              cb.pages[0] + "\">MAIN</a> calls <span class=\"call ambiguous\">DUP</span> "
                              "<span class=\"mark ambiguous\">" + both + "</span></li></ul>"),
                  std::string::npos)
            << callee;
    }
    const std::string graph = vmap::call_graph_page(site);
    EXPECT_NE(graph.find("<td>DUP</td><td>static</td><td></td><td>ambiguous</td><td>" + both + "</td>"), std::string::npos) << graph;
    EXPECT_NE(graph.find("DUP (ambiguous)"), std::string::npos);
    EXPECT_NE(graph.find("Boxes marked (ambiguous)"), std::string::npos);
    const std::string index = vmap::index_page(site);
    EXPECT_NE(index.find("<b>0</b> unresolved CALL targets"), std::string::npos);
    EXPECT_NE(index.find("<b>1</b> ambiguous CALL targets"), std::string::npos);
    const std::string summary = vmap::summary_text(cb, c, "site", "site/map.json");
    EXPECT_NE(summary.find("unresolved CALL targets: 0\nambiguous CALL targets: 1\n"), std::string::npos) << summary;
    // Without an ambiguous target the index says nothing of them.
    const vmap::code_base plain = sample();
    const vmap::code_base_view plain_view = vmap::make_code_base_view(plain, c);
    EXPECT_EQ(vmap::index_page({plain, plain_view, nullptr}).find("ambiguous"), std::string::npos);
}

// A program's view holds each text of its record once, in UTF-8, in the
// readable form: bytes that do not convert keep their hex beside the text.
TEST(site_view, program_view_texts_are_the_readable_form) {
    vmap::cp932_converter c;
    vmap::program_data p;
    p.source = "src/\x94\x84\x8F\xE3.CBL";  // converts
    p.dialect = "ibm";
    p.error = "bad \xFF";                      // does not
    p.parts = {{"CP\xFF", "", "No such file", "[\x94\x84]", false}, {"CPY", "lib/\x94\x84", "", "", true}};
    p.data_sections = {"WORKING-STORAGE", "\xFF"};
    p.sections = {{"S-B", "\x94\x84"}, {"S-A", "plain"}};
    p.entries = {{"", "", vmap::entry_kind::root}, {"S-A", "S-C\xFF", vmap::entry_kind::perform},
                 {"S-A", "['X']", vmap::entry_kind::call}};
    vmap::tree_line l;
    l.name = "S-A";
    l.has_desc = true;
    l.desc = "d\xFF";
    p.tree = {l};
    p.unused_trees = {l};
    p.unperformed = {{"S-B", "\x94\x84"}};
    const vmap::program_view v = vmap::make_program_view(p, c);
    EXPECT_EQ(v.name, "");
    EXPECT_EQ(v.title, vmap::readable(c, "\x94\x84\x8F\xE3"));  // no PROGRAM-ID: the base name
    EXPECT_EQ(v.source, "src/\xE5\xA3\xB2\xE4\xB8\x8A.CBL");  // 売上
    EXPECT_EQ(v.error, "bad \xEF\xBF\xBD {62616420ff}");
    EXPECT_EQ(v.dialect, "ibm");
    ASSERT_EQ(v.parts.size(), 2u);
    EXPECT_EQ(vmap::name_of(v, v.parts[0].member), vmap::readable(c, "CP\xFF"));
    EXPECT_EQ(vmap::name_of(v, v.parts[0].error), "No such file");
    EXPECT_EQ(v.parts[0].file, -1);  // not found: no file
    EXPECT_EQ(vmap::name_of(v, v.parts[0].title), vmap::readable(c, "[\x94\x84]"));
    EXPECT_EQ(vmap::name_of(v, v.parts[1].file), vmap::readable(c, "lib/\x94\x84"));
    EXPECT_EQ(v.parts[1].error, -1);
    EXPECT_EQ(v.data_sections, (std::vector<std::string>{"WORKING-STORAGE", vmap::readable(c, "\xFF")}));
    ASSERT_EQ(v.sections.size(), 2u);
    EXPECT_EQ(vmap::name_of(v, v.sections[0].desc), vmap::readable(c, "\x94\x84"));
    EXPECT_EQ(vmap::name_of(v, v.sections[1].name), "S-A");
    // The names of section_name_list without a SECTION entry, in its order.
    EXPECT_EQ(v.undescribed_sections, (std::vector<std::string>{vmap::readable(c, "S-C\xFF")}));
    ASSERT_EQ(v.tree.size(), 1u);
    EXPECT_EQ(vmap::name_of(v, v.tree[0].desc), vmap::readable(c, "d\xFF"));
    EXPECT_TRUE(v.tree[0].has_desc);
    EXPECT_EQ(vmap::name_of(v, v.unused_trees[0].name), "S-A");
    EXPECT_EQ(v.unused_trees[0].name, v.tree[0].name);  // one text, one index
    EXPECT_EQ(v.unperformed[0].desc, v.sections[0].desc);  // one text, one index
}

// The code base's pages: one table gives each its file, its title and its
// writer, and the navigation bar of every page links them in its order.
TEST(site_pages, code_base_pages_from_one_table) {
    vmap::code_base cb = sample();
    vmap::cp932_converter c;
    const vmap::code_base_view view = vmap::make_code_base_view(cb, c);
    const vmap::site_input site{cb, view, nullptr};
    std::string nav = "<nav>";
    for (size_t k = 0; k < vmap::code_base_page_count; ++k) {
        const vmap::code_base_page& page = vmap::code_base_pages[k];
        EXPECT_EQ(vmap::page_number(page.kind), k);
        nav += std::string(k ? " " : "") + "<a href=\"" + page.file + "\">" + page.title + "</a>";
    }
    nav += "</nav>";
    EXPECT_EQ(nav, "<nav><a href=\"index.html\">Programs</a> <a href=\"members.html\">Copy members</a> "
                   "<a href=\"missing.html\">Missing members</a> <a href=\"call-graph.html\">CALL graph</a> "
                   "<a href=\"tables-files.html\">Tables and files</a> <a href=\"search.html\">Search</a></nav>");
    for (const vmap::code_base_page& page : vmap::code_base_pages) {
        const std::string text = page.write(site);
        EXPECT_NE(text.find("<title>" + std::string(page.title) + " - vantrel-map</title>"), std::string::npos);
        EXPECT_NE(text.find("<body class=\"" + std::string(page.body_class) + "\">\n" + nav), std::string::npos);
    }
    EXPECT_NE(vmap::program_page(site, 0).find(nav), std::string::npos);
    EXPECT_EQ(vmap::search_page(site), vmap::code_base_pages[vmap::page_number(vmap::page_kind::search)].write(site));
}

// The boxes of a picture, in drawing order: left, top, right, bottom.
struct box {
    int left, top, right, bottom;
    int centre() const { return (top + bottom) / 2; }
};

std::vector<box> boxes_of(const std::string& svg) {
    std::vector<box> out;
    const std::string mark = "<g><polygon ";
    for (size_t at = svg.find(mark); at != std::string::npos; at = svg.find(mark, at + 1)) {
        const size_t points = svg.find("points=\"", at) + 8;
        int x[4], y[4];
        if (std::sscanf(svg.c_str() + points, "%d,%d %d,%d %d,%d %d,%d", &x[0], &y[0], &x[1], &y[1], &x[2], &y[2],
                        &x[3], &y[3]) != 8)
            return {};
        out.push_back({x[0], y[0], x[2], y[2]});
    }
    return out;
}

TEST(tree_pictures, tidy_tree_rows_and_columns) {
    // A ─ B ─ C
    //   ├ D
    //   └ E ─ F
    //         └ G
    std::vector<vmap::picture_box> b(7);
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (size_t i = 0; i < b.size(); ++i) b[i].label = names[i];
    const std::string svg = vmap::tree_svg(b, {0, 1, 2, 1, 1, 2, 2});
    const std::vector<box> at = boxes_of(svg);
    ASSERT_EQ(at.size(), 7u) << svg;
    // One column a depth; leaves one row each, in order, never overlapping.
    EXPECT_EQ(at[1].left, at[3].left);
    EXPECT_EQ(at[1].left, at[4].left);
    EXPECT_GT(at[1].left, at[0].right);
    EXPECT_GT(at[2].left, at[1].right);
    EXPECT_EQ(at[2].left, at[5].left);
    const size_t leaves[] = {2, 3, 5, 6};
    for (size_t k = 1; k < 4; ++k) EXPECT_GT(at[leaves[k]].top, at[leaves[k - 1]].bottom) << leaves[k];
    // A parent stands midway between its first and last child.
    EXPECT_EQ(at[1].centre(), at[2].centre());
    EXPECT_EQ(at[4].centre(), (at[5].centre() + at[6].centre()) / 2);
    EXPECT_EQ(at[0].centre(), (at[1].centre() + at[4].centre()) / 2);
    EXPECT_EQ(count(svg, "<path "), 6u);  // one arrow a child
    EXPECT_EQ(vmap::tree_svg({}, {}), "");
    // Appended to a page, the same picture after the page's text.
    std::string page = "<p>";
    vmap::put_tree_svg(page, {}, {});
    vmap::put_tree_svg(page, b, {0, 1, 2, 1, 1, 2, 2});
    EXPECT_EQ(page, "<p>" + svg);
    // A depth that jumps is drawn one column under its parent.
    const std::vector<box> jump = boxes_of(vmap::tree_svg({b[0], b[1]}, {0, 3}));
    ASSERT_EQ(jump.size(), 2u);
    EXPECT_EQ(jump[1].centre(), jump[0].centre());
}

TEST(tree_pictures, labels_widths_and_links) {
    EXPECT_EQ(vmap::label_columns(""), 0);
    EXPECT_EQ(vmap::label_columns("S0010-INIT"), 10);
    EXPECT_EQ(vmap::label_columns("売上"), 4);      // wide
    EXPECT_EQ(vmap::label_columns("ｱｲｳ"), 3);       // half-width katakana
    EXPECT_EQ(vmap::label_columns("A\xE5"), 2);    // a cut sequence counts once
    std::vector<vmap::picture_box> b(2);
    b[0].label = "</text><script>x</script>&'\"";
    b[0].url = "prog-a-0123456789.html";
    b[1].label = "売上";
    b[1].url = "javascript:alert(1)";
    const std::string svg = vmap::tree_svg(b, {0, 1});
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_NE(svg.find("&lt;/text&gt;&lt;script&gt;x&lt;/script&gt;&amp;&#39;&quot;"), std::string::npos);
    EXPECT_NE(svg.find("xlink:href=\"prog-a-0123456789.html\""), std::string::npos);
    EXPECT_EQ(svg.find("javascript"), std::string::npos);  // not a page of the site: "#"
    const std::vector<box> at = boxes_of(svg);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_GT(at[1].right - at[1].left, 4 * 5);  // two wide characters fit at 5 px a column
}

TEST(tree_pictures, neighbourhood_in_three_columns) {
    auto named = [](const char* name) {
        vmap::picture_box b;
        b.label = name;
        return b;
    };
    const std::string svg = vmap::neighbourhood_svg({named("C1"), named("C2")}, named("SELF"),
                                                    {named("K1"), named("K2"), named("K3")}, true);
    const std::vector<box> at = boxes_of(svg);
    ASSERT_EQ(at.size(), 6u);
    const box& self = at[2];
    EXPECT_LT(at[0].right, self.left);
    EXPECT_GT(at[3].left, self.right);
    EXPECT_EQ(at[0].left, at[1].left);
    EXPECT_EQ(self.centre(), (at[3].centre() + at[5].centre()) / 2);  // midway among the callees
    EXPECT_EQ(self.centre(), (at[0].centre() + at[1].centre()) / 2);  // and the callers
    EXPECT_EQ(count(svg, "<path "), 6u);  // 2 in, 3 out, the loop over itself
    const std::vector<box> alone = boxes_of(vmap::neighbourhood_svg({}, named("SELF"), {named("K")}, false));
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_EQ(alone[0].centre(), alone[1].centre());
}

TEST(folder_walk, patterns_order_and_plain_names) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("map-walk-" + std::to_string(::getpid()));
    fs::create_directories(root / "b" / "deep");
    fs::create_directories(root / "a");
    for (const char* name : {"b/deep/Z.CBL", "a/Y.cbl", "a/X.CBL", "a/note.txt", "a/.hidden.CBL", "b/W.cpy"})
        std::ofstream(root / name) << "x";
    fs::create_directories(root / "a" / "DIR.CBL");  // a folder is no source
    vmap::walk_result w = vmap::collect_sources({(root / "a").string(), "plain.CBL", (root / "b").string()},
                                                {"*.CBL", "*.cbl"});
    const std::vector<std::string> expected = {(root / "a/X.CBL").string(), (root / "a/Y.cbl").string(),
                                               "plain.CBL", (root / "b/deep/Z.CBL").string()};
    EXPECT_EQ(w.sources, expected);
    EXPECT_TRUE(w.problems.empty());
    EXPECT_TRUE(vmap::matches_any("W.cpy", {"*.cpy"}));
    EXPECT_FALSE(vmap::matches_any("W.cpy", {"*.CPY"}));  // patterns keep their case
    fs::remove_all(root);
}

}  // namespace

// map.json's pieces finished out of order, from several threads, stand in
// the file in their own order; a piece left out or a full device fails.
TEST(ordered_pieces, written_in_order_whatever_finishes_first) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string file = std::string(tmp && *tmp ? tmp : "/tmp") + "/ordered-pieces-" + std::to_string(getpid());
    const std::vector<size_t> orders[] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
    for (const std::vector<size_t>& order : orders) {
        {
            vmap::ordered_pieces pieces(file, 4);
            for (size_t piece : order) pieces.finished(piece, std::string(1, static_cast<char>('a' + piece)) + "|");
            pieces.close("end");
        }
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "a|b|c|d|end");
    }
    {
        vmap::ordered_pieces pieces(file, 400);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < 4; ++t)
            threads.emplace_back([&pieces, t] {
                for (size_t p = 399 - t; p < 400; p -= 4) pieces.finished(p, std::to_string(p) + ",");
            });
        for (std::thread& t : threads) t.join();
        pieces.close("");
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string want;
        for (size_t p = 0; p < 400; ++p) want += std::to_string(p) + ",";
        EXPECT_EQ(text, want);
    }
    {
        vmap::ordered_pieces pieces(file, 2);
        pieces.finished(1, "b");
        EXPECT_THROW(pieces.close(""), std::runtime_error);  // piece 0 never came
    }
    std::remove(file.c_str());
    if (access("/dev/full", W_OK) == 0) {
        vmap::ordered_pieces full("/dev/full", 1);
        full.finished(0, std::string(1 << 16, 'x'));
        EXPECT_THROW(full.close(""), std::runtime_error);
    }
    EXPECT_THROW(vmap::ordered_pieces("/nonexistent-folder/map.json", 1), std::runtime_error);
}

// Edges of every kind: each drawn in its style with the legend, listed
// with its kind; a callee reached by several kinds is one box of the
// neighbourhood; the program's CICS commands, SQL tables and files, and
// the table's and file's pages, hostile names as text.
TEST(site_pages, edge_kinds_tables_and_files) {
    auto faithful = [](const std::string& source, const std::string& id) {
        vmap::program_data p;
        p.source = source;
        p.program_name = id;
        p.dialect = "default";
        p.faithful.present = true;
        p.faithful.files = {source};
        p.entries = {{"", id, vmap::entry_kind::root}};
        p.tree = {line(0, id, vmap::entry_kind::root)};
        return p;
    };
    vmap::program_data main = faithful("src/MAIN.CBL", "MAIN");
    auto call = [](const std::string& target, bool literal, cobol::call_via via, std::vector<std::string> names) {
        vmap::call_record r{target, literal, via, {}, "", {0, 7}};
        for (const std::string& n : names) r.candidates.push_back({n, {0, 3}});
        return r;
    };
    using cobol::call_via;
    main.faithful.calls = {call("SUB", true, call_via::call, {}), call("SUB", true, call_via::cics_link, {}),
                           call("WS-X", false, call_via::cics_xctl, {"SUB"}), call("WS-Y", false, call_via::call, {"SUB"}),
                           call("WS-Z", false, call_via::call, {})};
    main.faithful.cics = {{cobol::cics_kind::send_map, "M<1>", true, "S&1", true, "", {0, 9}}};
    main.faithful.sql_tables = {{cobol::sql_kind::insert, "S", "T<b>", "", "", {0, 10}}};
    main.faithful.selected_files = {{"F1", "a&\"b", true, {0, 4}, {0, 0}, {}}};
    main.faithful.file_uses = {{cobol::file_verb::open, cobol::open_mode::output, "F1", "", "", {0, 11}},
                               {cobol::file_verb::write, cobol::open_mode::input, "F1", "R", "", {0, 12}}};
    vmap::code_base cb = vmap::build_code_base({main, faithful("src/SUB.CBL", "SUB")});
    vmap::cp932_converter c;
    vmap::graph_drawer drawer;
    const vmap::code_base_view view = vmap::make_code_base_view(cb, c);
    const vmap::site_input site{cb, view, &drawer};
    const std::string graph = vmap::call_graph_page(site);
    for (const char* row : {"<td>SUB</td><td>static</td><td></td>", "<td>SUB</td><td>cics-link</td><td></td>",
                            "<td>SUB</td><td>cics-xctl</td><td>WS-X</td>", "<td>SUB</td><td>dynamic</td><td>WS-Y</td>",
                            "<td>WS-Z</td><td>unresolved-dynamic</td><td>WS-Z</td><td>unresolved</td>"})
        EXPECT_NE(graph.find(row), std::string::npos) << row;
    EXPECT_NE(graph.find("stroke-dasharray=\"5,2\""), std::string::npos);  // dashed: dynamic
    EXPECT_NE(graph.find("stroke-dasharray=\"1,5\""), std::string::npos);  // dotted: unresolved dynamic
    EXPECT_NE(graph.find("stroke=\"#1f5fbf\""), std::string::npos);        // CICS LINK
    EXPECT_NE(graph.find("stroke=\"#2e8b3e\""), std::string::npos);        // CICS XCTL
    EXPECT_NE(graph.find("WS&#45;Z (identifier)"), std::string::npos);
    EXPECT_NE(graph.find("bold green, CICS XCTL"), std::string::npos);
    const std::string page = vmap::program_page(site, 0);
    EXPECT_EQ(count(page, "xlink:href=\"" + cb.pages[1] + "\""), 1u);  // SUB: one box of the neighbourhood
    const std::string line_9 = vmap::line_href(cb, 0, vmap::fact_line{0, 9});
    ASSERT_EQ(line_9, cb.text_files[0].page + "#L9");
    EXPECT_NE(page.find("<tr><td>send-map</td><td>M&lt;1&gt;</td><td>S&amp;1</td><td><a class=\"line\" href=\"" +
                        line_9 + "\">line 9</a></td></tr>"),
              std::string::npos);
    ASSERT_EQ(cb.sql_tables.size(), 1u);
    ASSERT_EQ(cb.files.size(), 1u);
    EXPECT_NE(page.find("<a href=\"" + cb.sql_tables[0].page + "\">S.T&lt;b&gt;</a></td><td>insert</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>F1</td><td><a href=\"" + cb.files[0].page +
                        "\">a&amp;&quot;b</a></td><td>output</td><td>0</td><td>1</td><td>0</td><td>0</td>"),
              std::string::npos);
    const std::string table = vmap::sql_table_page(site, 0);
    EXPECT_NE(table.find("<h1>SQL table S.T&lt;b&gt;</h1>"), std::string::npos);
    EXPECT_NE(table.find(">MAIN</a></td><td>insert</td>"), std::string::npos);
    const std::string file = vmap::file_page(site, 0);
    EXPECT_NE(file.find("<h1>File a&amp;&quot;b</h1>"), std::string::npos);
    EXPECT_NE(file.find(">MAIN</a></td><td>F1</td><td>output</td><td>0</td><td>1</td>"), std::string::npos);
    for (const std::string* text : {&graph, &page, &table, &file}) {
        EXPECT_EQ(text->find("T<b>"), std::string::npos);
        EXPECT_EQ(text->find("M<1>"), std::string::npos);
    }
    const std::string index = vmap::index_page(site);
    EXPECT_NE(index.find("<b>2</b> dynamic CALLs resolved, <b>1</b> unresolved"), std::string::npos);
    EXPECT_NE(index.find("<b>1</b> CICS LINKs, <b>1</b> XCTLs"), std::string::npos);
    EXPECT_NE(index.find("<b>1</b> SQL tables, <b>1</b> files"), std::string::npos);
}

namespace {

vmap::procedure_fact procedure(const std::string& name, int file, int line, bool is_section = true,
                               const std::string& desc = "") {
    vmap::procedure_fact h;
    h.name = name;
    h.desc = desc;
    h.is_section = is_section;
    h.at.file = file;
    h.at.line = line;
    return h;
}

vmap::perform_record perform(const std::string& first, const std::string& last, const std::string& from, int line) {
    vmap::perform_record s;
    s.first = first;
    s.last = last;
    s.from = from;
    s.at.line = line;
    return s;
}

const char* const hostile = "D<b>&\"'";

// A program whose facts reach its procedures in every way: MAIN performs
// A THRU C (B inside the range) and the paragraph D, A goes to C, LOST in
// a member is never reached.
vmap::code_base reached_sample() {
    vmap::program_data p;
    p.source = "src/P.CBL";
    p.program_name = "P";
    p.dialect = "default";
    vmap::faithful_program& f = p.faithful;
    f.present = true;
    f.files = {"src/P.CBL", "lib/M.CPY"};
    f.first.line = 1;
    f.procedures = {procedure("MAIN", 0, 3), procedure("A", 0, 10, true, "<i>first</i>"), procedure("B", 0, 14),
                    procedure("C", 0, 20), procedure(hostile, 0, 22, false, "x</title><script>y</script>"),
                    procedure("LOST", 1, 5), procedure("C-EXIT", 0, 24, false), procedure("IDLE", 0, 26),
                    procedure("IDLE-EXIT", 0, 27, false)};
    f.procedures[4].section = "C";
    f.procedures[6].section = "C";
    f.procedures[8].section = "IDLE";
    f.performs = {perform("A", "C", "MAIN", 4), perform(hostile, "", "MAIN", 5)};
    vmap::go_to_record go;
    go.targets = {"C"};
    go.from = "A";
    go.at.line = 11;
    f.go_tos = {go};
    p.sections = {{"A", "<i>first</i>"}, {"LOST", ""}, {"GHOST", "core"}};
    p.tree = {line(0, "P", vmap::entry_kind::root, true), line(1, "MAIN", vmap::entry_kind::perform, true),
              line(2, "A", vmap::entry_kind::perform), line(2, hostile, vmap::entry_kind::perform)};
    p.tree[2].has_desc = true;
    p.tree[2].desc = "<i>first</i>";
    p.unperformed = {{"LOST", "gone"}};
    return vmap::build_code_base({p});
}

// A paragraph's section and the lines reaching each procedure hold their
// names by index: each reads back as the text it was made from, whether it
// names a procedure (the first of a repeated name), a THRU end or section
// that is none, or nothing (outside any section, before the first
// procedure); equal names get equal indexes.
TEST(site_view, sections_and_reaching_lines_read_back_their_names) {
    vmap::cp932_converter c;
    vmap::program_data p;
    vmap::faithful_program& f = p.faithful;
    f.present = true;
    f.files = {"src/P.CBL"};
    f.procedures = {procedure("MAIN", 0, 3), procedure("A", 0, 5), procedure("B\xFF", 0, 7), procedure("A", 0, 9)};
    f.procedures[2].section = "A";
    f.procedures[3].section = "NONE\xFF";
    f.performs = {perform("A", "", "MAIN", 4), perform("B\xFF", "GHOST\x94\x84", "", 2),
                  perform("MAIN", "B\xFF", "A", 6)};
    vmap::go_to_record go;
    go.targets = {"A"};
    go.from = "B\xFF";
    go.at.line = 8;
    f.go_tos = {go};
    const vmap::program_view v = vmap::make_program_view(p, c);
    const std::string b = vmap::readable(c, "B\xFF"), ghost = vmap::readable(c, "GHOST\x94\x84");
    struct {
        size_t procedure;
        int line;
        std::string from, how, first, last;
    } cases[] = {
        {0, 6, "A", "perform", "MAIN", b},       {1, 4, "MAIN", "perform", "", ""},
        {1, 6, "A", "perform", "MAIN", b},       {1, 8, b, "go-to", "", ""},
        {2, 2, "", "perform", b, ghost},         {2, 6, "A", "perform", "MAIN", b},
    };
    ASSERT_EQ(v.procedures.size(), 4u);
    EXPECT_TRUE(v.procedures[3].reached.empty());  // a repeated name: its first procedure has the lines
    size_t seen = 0;
    for (const auto& e : cases) {
        const std::vector<vmap::reach_view>& reached = v.procedures[e.procedure].reached;
        auto r = std::find_if(reached.begin(), reached.end(), [&](const vmap::reach_view& x) { return x.line == e.line; });
        ASSERT_NE(r, reached.end()) << e.procedure << " " << e.line;
        ++seen;
        EXPECT_EQ(vmap::name_of(v, r->from), e.from) << e.line;
        EXPECT_EQ(std::string(r->how), e.how) << e.line;
        EXPECT_EQ(vmap::name_of(v, r->first), e.first) << e.line;
        EXPECT_EQ(vmap::name_of(v, r->last), e.last) << e.line;
        EXPECT_EQ(r->from < 0, e.from.empty()) << e.line;
        EXPECT_EQ(r->first < 0, e.first.empty()) << e.line;
    }
    size_t all = 0;
    for (const vmap::procedure_view& h : v.procedures) all += h.reached.size();
    EXPECT_EQ(all, seen);
    // One index a name: the THRU range MAIN THRU B stands in two lists.
    const vmap::reach_view& x = v.procedures[0].reached[0];
    const vmap::reach_view& y = v.procedures[2].reached.back();
    EXPECT_EQ(x.first, y.first);
    EXPECT_EQ(x.last, y.last);
    EXPECT_EQ(x.last, 2);  // B is a procedure: its own index
    const std::string none = vmap::readable(c, "NONE\xFF");
    EXPECT_EQ(v.procedures[0].section, -1);
    EXPECT_EQ(v.procedures[2].section, 1);
    EXPECT_EQ(vmap::name_of(v, v.procedures[3].section), none);
    EXPECT_EQ(v.other_names, (std::vector<std::string>{none, ghost}));
}

// The cell of the row with that anchor ("proc-<n>"), by column.
std::string row_of(const std::string& page, const std::string& anchor) {
    const size_t at = page.find("<tr id=\"" + anchor + "\">");
    if (at == std::string::npos) return "";
    return page.substr(at, page.find("</tr>", at) - at);
}

}  // namespace

// Each procedure is an anchor of its own; its line, and every line that
// performs it or goes to it, link to the source's page; the THRU ranges
// it stands in are listed, the start and the procedures nothing reaches
// are marked; the trees and the unused chapter link the anchors.
TEST(site_pages, procedures_performed_from_and_their_anchors) {
    vmap::code_base cb = reached_sample();
    vmap::cp932_converter c;
    vmap::graph_drawer drawer;
    const vmap::code_base_view view = vmap::make_code_base_view(cb, c);
    const vmap::site_input site{cb, view, &drawer};
    const std::string page = vmap::program_page(site, 0);
    const std::string source = cb.text_files[0].page, member = cb.text_files[1].page;
    ASSERT_EQ(source.rfind("src-", 0), 0u);

    // Every id of the page once, none made from a name.
    std::set<std::string> ids;
    for (size_t at = page.find(" id=\""); at != std::string::npos; at = page.find(" id=\"", at + 1)) {
        const std::string id = page.substr(at + 5, page.find('"', at + 5) - at - 5);
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos) << id;
    }
    for (int k = 0; k < 9; ++k) EXPECT_EQ(ids.count("proc-" + std::to_string(k)), 1u) << k;

    struct {
        const char* anchor;
        std::vector<std::string> has;
        std::vector<std::string> lacks;
    } rows[] = {
        {"proc-0", {"<a class=\"line\" href=\"" + source + "#L3\">line 3</a>", "Start of the program"}, {"Never performed"}},
        {"proc-1",
         {"PERFORM from <a class=\"name\" href=\"#proc-0\">MAIN</a>, <a class=\"line\" href=\"" + source +
              "#L4\">line 4</a> (A THRU C)",
          "<a class=\"name\" href=\"#proc-1\">A</a> THRU <a class=\"name\" href=\"#proc-3\">C</a>"},
         {"Never performed", "Start of"}},
        // Inside the range, not one of its ends.
        {"proc-2", {"#L4\">line 4</a> (A THRU C)", "<a class=\"name\" href=\"#proc-1\">A</a> THRU"}, {"Never performed"}},
        {"proc-3",
         {"#L4\">line 4</a> (A THRU C)",
          "GO TO from <a class=\"name\" href=\"#proc-1\">A</a>, <a class=\"line\" href=\"" + source + "#L11\">line 11</a>"},
         {"Never performed"}},
        {"proc-4", {"D&lt;b&gt;&amp;&quot;&#39;", "#L5\">line 5</a></li>"}, {"THRU", "Never performed", "<b>"}},
        {"proc-5",
         {"<a class=\"line\" href=\"" + member + "#L5\">lib/M.CPY line 5</a>",
          "<span class=\"mark never\">Never performed</span>"},
         {"<ul"}},
        // Paragraphs nothing names: of a section that runs, and of one that
        // never does.
        {"proc-6", {"<span class=\"mark part-of\">Runs in section</span> <a class=\"name\" href=\"#proc-3\">C</a>"},
         {"Never performed"}},
        {"proc-8", {"<span class=\"mark never\">Never performed</span>"}, {"Runs in"}},
    };
    for (const auto& r : rows) {
        const std::string row = row_of(page, r.anchor);
        ASSERT_FALSE(row.empty()) << r.anchor;
        for (const std::string& s : r.has) EXPECT_NE(row.find(s), std::string::npos) << r.anchor << ": " << s << "\n" << row;
        for (const std::string& s : r.lacks) EXPECT_EQ(row.find(s), std::string::npos) << r.anchor << ": " << s;
    }
    EXPECT_EQ(count(page, "Never performed</span>"), 3u);  // LOST, IDLE and IDLE-EXIT

    // The module tree, its picture and the unused chapter link the anchors.
    EXPECT_NE(page.find("<summary><a class=\"name\" href=\"#proc-0\">MAIN</a>"), std::string::npos);
    EXPECT_NE(page.find("<li><a class=\"name\" href=\"#proc-4\">D&lt;b&gt;&amp;&quot;&#39;</a>"), std::string::npos);
    EXPECT_NE(page.find("<li><a class=\"name\" href=\"#proc-5\">LOST</a> <span class=\"desc\">(gone)</span>"),
              std::string::npos);
    EXPECT_NE(page.find("<a xlink:href=\"#proc-1\"><g><title>&lt;i&gt;first&lt;/i&gt;</title><polygon"), std::string::npos);
    // A box without a description of its line takes its procedure's.
    EXPECT_NE(page.find("<a xlink:href=\"#proc-4\"><g><title>x&lt;/title&gt;&lt;script&gt;y&lt;/script&gt;</title>"),
              std::string::npos);
    EXPECT_EQ(count(page, "<script"), 1u);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
}

// The search page the writing puts out piece by piece, on threads or
// not, is the page made whole.
TEST(site_pages, search_page_written_is_the_page_made_whole) {
    const vmap::code_base cb = reached_sample();
    vmap::cp932_converter c;
    const vmap::code_base_view view = vmap::make_code_base_view(cb, c);
    const std::string whole = vmap::search_page(vmap::site_input{cb, view, nullptr});
    ASSERT_NE(whole.find("class=\"search-data\""), std::string::npos);
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("map-search-" + std::to_string(::getpid()));
    for (int threads : {0, 3}) {
        fs::remove_all(root);
        vmap::task_pool pool(threads);
        vmap::output_places places;
        places.site_dir = (root / "site").string();
        places.json_file = (root / "map.json").string();
        vmap::write_outputs(cb, view, places, c, nullptr, pool);
        std::ifstream in(root / "site" / "search.html", std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, whole) << threads;
    }
    fs::remove_all(root);
}

// Search items lead to where each is defined: the program's first line,
// a procedure's header (a line of the source, or a link of its own in a
// member), with the procedure's anchor on the program page.
TEST(site_pages, search_items_lead_to_their_lines) {
    vmap::code_base cb = reached_sample();
    vmap::cp932_converter c;
    const vmap::code_base_view view = vmap::make_code_base_view(cb, c);
    const vmap::site_input site{cb, view, nullptr};
    const std::string data = vmap::search_block_data(site, 0);
    const std::string source = cb.text_files[0].page, member = cb.text_files[1].page;
    // The procedures in their order with their anchors (the paragraphs
    // that nothing names nor describes left out), then the core's names
    // that are no procedure.
    const std::string want = "{\"items\":[[0,\"P\",\"src/P.CBL\",0],[1,\"MAIN\",\"\",0,3,0],"
                             "[1,\"A\",\"\\u003ci\\u003efirst\\u003c/i\\u003e\",0,10,1],[1,\"B\",\"\",0,14,2],"
                             "[1,\"C\",\"\",0,20,3],[4,\"D\\u003cb\\u003e\\u0026\\\"'\",\"x\\u003c/title\\u003e"
                             "\\u003cscript\\u003ey\\u003c/script\\u003e\",0,22,4],[1,\"LOST\",\"\",0,\"" + member +
                             "#L5\",5],[1,\"IDLE\",\"\",0,26,7],"
                             "[1,\"GHOST\",\"core\",0]],\"programs\":[[\"P\",\"" + cb.pages[0] + "\",\"" + source +
                             "#L1\"]]}";
    EXPECT_EQ(data, want);
    EXPECT_EQ(data.find("<"), std::string::npos);
}

// The pages write each line's link target in place: exactly the checked
// line_href, after the text already there, whatever the line.
TEST(site_pages, line_links_written_in_place_are_line_href) {
    vmap::code_base cb = reached_sample();
    const std::string safe_page = cb.text_files[0].page;
    for (const std::string& page : {safe_page, std::string("a b.html"), std::string("x#y.html"), std::string()}) {
        cb.text_files[0].page = page;
        for (const vmap::fact_line at : {vmap::fact_line{0, 1}, vmap::fact_line{0, 123456789}, vmap::fact_line{1, 5},
                                         vmap::fact_line{2, 5}, vmap::fact_line{-1, 5}, vmap::fact_line{0, 0},
                                         vmap::fact_line{0, -3}}) {
            const std::string href = vmap::line_href(cb, 0, at);
            std::string out = "<a href=\"";
            EXPECT_EQ(vmap::append_line_href(out, cb, 0, at), !href.empty()) << page << " " << at.file << " " << at.line;
            EXPECT_EQ(out, "<a href=\"" + (href.empty() ? "" : vmap::safe_href(href))) << page << " " << at.line;
        }
    }
}

// Filters on the tables of the code base's pages; tips on the CALL graph's
// boxes.
TEST(site_pages, table_filters_and_graph_tips) {
    vmap::code_base cb = sample();
    vmap::cp932_converter c;
    vmap::graph_drawer drawer;
    const vmap::code_base_view view = vmap::make_code_base_view(cb, c);
    const vmap::site_input site{cb, view, &drawer};
    struct {
        std::string page;
        const char* table;
    } pages[] = {{vmap::members_page(site), "members"}, {vmap::missing_page(site), "missing-members"},
                 {vmap::call_graph_page(site), "calls"}};
    for (const auto& p : pages) {
        EXPECT_NE(p.page.find("<input class=\"table-filter\" type=\"search\" data-table=\"" + std::string(p.table) + "\""),
                  std::string::npos) << p.table;
        EXPECT_EQ(count(p.page, "<table class=\"sortable\" id=\"" + std::string(p.table) + "\">"), 1u) << p.table;
    }
    const std::string& graph = pages[2].page;
    EXPECT_NE(graph.find("<title>&lt;script&gt;SUB (src/SUB.CBL)</title>"), std::string::npos) << graph;
    EXPECT_NE(graph.find("<title>not a program of the code base</title>"), std::string::npos);
    EXPECT_EQ(count(graph, "<script"), 1u);

    std::vector<vmap::graph_node> nodes(2);
    nodes[0].tip = "a<b>";
    const std::string svg = "<title>G</title><title>n0</title><title>n0&#45;&gt;n1</title><title>n1</title><title>n12</title>";
    EXPECT_EQ(vmap::with_node_tips(svg, nodes),
              "<title>G</title><title>a&lt;b&gt;</title><title>n0&#45;&gt;n1</title><title>n1</title><title>n12</title>");
}
