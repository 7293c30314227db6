// The static site of the code base: index, a page per program and per copy
// member, the missing members, the CALL graph and the search. Pages use
// only files of the site (assets/), so they open from the file system.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "map/code_base.h"
#include "map/cp932.h"
#include "map/graph_svg.h"

namespace vmap {

// The figures of the summary, shared by the index and the console.
struct map_summary {
    int programs_read = 0;
    int skipped = 0;
    int sections = 0;
    int members_used = 0;
    int members_missing = 0;
    int unresolved_calls = 0;
    int ambiguous_calls = 0;
    int stopped = 0;
};

map_summary summarise(const code_base& cb);

// Builds pages as texts; the site writer and the fuzz target share it.
class site_builder {
public:
    site_builder(const code_base& cb, const cp932_converter& c, graph_drawer* drawer);

    // Programs with more links than this in the CALL graph are drawn on the
    // graph page only as a table; each program page draws its neighbourhood.
    static constexpr size_t graph_node_max = 250;
    // A module tree longer than this is not drawn as a picture: past it the
    // picture is no easier to read than the tree of lists.
    static constexpr size_t tree_picture_max = 300;

    std::string index_page();
    std::string program_page(size_t program);
    std::string member_page(size_t member);
    std::string members_page();
    std::string missing_page();
    std::string call_graph_page();
    // The search page holds its data in blocks, each made on its own (a
    // run of search_block programs, the last block the copy members and
    // the missing ones), so that threads can share the work.
    static constexpr size_t search_block = 128;
    size_t search_blocks() const;
    std::string search_block_data(size_t block);
    std::string search_page(const std::vector<std::string>& blocks);
    std::string search_page();  // with every block made here
    // The page of the whole code base numbered which (0 to
    // code_base_page_count - 1), as code_base_page_name names its file.
    std::string code_base_page(size_t which);

private:
    std::string text(const std::string& raw);  // readable and escaped
    void put_text(std::string& out, const std::string& raw);  // the same appended
    std::string program_title(size_t program);
    std::string program_link(int program);
    std::string tree_html(size_t program, const std::vector<tree_line>& lines);
    std::string tree_picture(size_t program);
    std::string neighbourhood_picture(size_t program);
    std::string call_link_for(size_t program, const std::string& callee);
    std::string search_data(size_t begin, size_t end, bool with_members);
    // The program of the code base a CALL line of the program names, or -1.
    int called_program(size_t program, const std::string& callee) const;
    // The program's link of cb_.calls for a CALL line, or nullptr.
    const call_link* call_of(size_t program, const std::string& callee) const;
    // Links to the candidates of an ambiguous target but the one left out.
    std::string candidate_links(const call_link& l, int left_out = -1);

    const code_base& cb_;
    const cp932_converter& c_;
    graph_drawer* drawer_;  // nullptr: no pictures
    std::vector<std::vector<size_t>> calls_of_;  // per program: its entries of cb_.calls
    std::vector<std::vector<size_t>> ambiguous_to_;  // per program: the ambiguous links naming it
    std::map<std::string, std::string> member_page_;  // by file
    std::vector<int> calls_out_;
    std::vector<int> missing_parts_;
};

// The pages of the whole code base: the index, the members, the missing
// members, the CALL graph and the search.
constexpr size_t code_base_page_count = 5;
const char* code_base_page_name(size_t which);

}  // namespace vmap
