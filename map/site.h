// The static site of the code base: index, a page per program and per copy
// member, the missing members, the CALL graph and the search. Pages use
// only files of the site (assets/), so they open from the file system.
// Each page is written by a plain function from the code base (its links
// and counts) and its view (the texts, already in UTF-8).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "map/code_base.h"
#include "map/graph_svg.h"
#include "map/impact.h"
#include "map/view.h"

namespace vmap {

// What every page writer reads.
struct site_input {
    const code_base& cb;
    const code_base_view& view;
    graph_drawer* drawer;  // nullptr: no pictures
    // Per program: the file of its page of vantrel's document, empty when
    // none; nullptr: no such pages.
    const std::vector<std::string>* document_files = nullptr;
    // What a change to each thing reaches (map_of_code_base's map); nullptr: not shown.
    const map_impact* impact = nullptr;
};

// Programs with more links than this in the CALL graph are drawn on the
// graph page only as a table; each program page draws its neighbourhood.
constexpr size_t graph_node_max = 250;
// A module tree longer than this is not drawn as a picture: past it the
// picture is no easier to read than the tree of lists.
constexpr size_t tree_picture_max = 300;

// The head of a page down to its <main> (the style sheet, the title, the
// navigation bar; title escaped already), and its tail: for the pages made
// elsewhere (document_page.h).
std::string site_page_head(const std::string& title, const char* page_class);
std::string site_page_tail();

// safe_href(line_href(cb, program, at)) appended to out, written in place
// (the pages link thousands of lines); false, and nothing written, when
// line_href is empty.
bool append_line_href(std::string& out, const code_base& cb, size_t program, const fact_line& at);

std::string program_page(const site_input& in, size_t program);
std::string member_page(const site_input& in, size_t member);
std::string sql_table_page(const site_input& in, size_t table);
std::string file_page(const site_input& in, size_t file);

std::string index_page(const site_input& in);
std::string members_page(const site_input& in);
std::string missing_page(const site_input& in);
std::string call_graph_page(const site_input& in);
std::string tables_files_page(const site_input& in);
// The search page holds its data in blocks, each made on its own (a run of
// search_block programs, the last block the copy members and the missing
// ones), so that threads can share the work.
constexpr size_t search_block = 128;
size_t search_block_count(const code_base& cb);
std::string search_block_data(const site_input& in, size_t block);
std::string search_page(const std::vector<std::string>& blocks);
// The same page piece by piece, in order, the blocks not copied: so that
// it is written out without the whole page held beside its blocks.
void put_search_page(const std::vector<std::string>& blocks, const std::function<void(std::string_view)>& put);
std::string search_page(const site_input& in);  // with every block made here

// The pages of the whole code base, in the order of the pages' navigation
// bar, each with its file, its title (in the bar too) and its writer.
enum class page_kind { index, members, missing, call_graph, tables_files, search };

struct code_base_page {
    page_kind kind;
    const char* file;
    const char* title;
    const char* body_class;
    std::string (*write)(const site_input& in);
};

constexpr size_t code_base_page_count = 6;
extern const code_base_page code_base_pages[code_base_page_count];
// The entry of code_base_pages of that kind.
size_t page_number(page_kind kind);

}  // namespace vmap
