// The picture of the code base's CALL graph: a general graph, laid out and
// drawn to SVG by Graphviz's library, in process (trees and neighbourhoods
// are drawn by tree_svg.h). Labels are UTF-8; the SVG writer escapes them.
#pragma once

#include <string>
#include <vector>

#include "map/box_style.h"

namespace vmap {

struct graph_node {
    std::string label;  // UTF-8
    std::string url;    // a page of the site, or empty
    box_style style = box_style::plain;
    std::string tip;    // UTF-8: what the box shows when pointed at, or empty
};

// How an edge is drawn: plain, dashed, bold blue, bold green, dotted red.
enum class edge_style { plain, dashed, blue, green, dotted_red };

struct graph_edge {
    int from;
    int to;
    edge_style style = edge_style::plain;
};

// Graphviz's attributes of an edge's style ("" for plain).
const char* edge_attributes(edge_style style);

// One Graphviz context (its plugins loaded once) for the graphs of a run.
class graph_drawer {
public:
    graph_drawer();
    ~graph_drawer();
    graph_drawer(const graph_drawer&) = delete;
    graph_drawer& operator=(const graph_drawer&) = delete;

    // The graph as an <svg> element (no XML prolog), or empty when the
    // layout failed. rankdir "LR" draws left to right, "TB" top to bottom.
    std::string svg(const std::vector<graph_node>& nodes, const std::vector<graph_edge>& edges,
                    const char* rankdir);

private:
    void* gvc_;
};

// The SVG with each node's title (Graphviz writes its DOT name, "n12") made
// the node's tip, escaped; nodes without a tip keep theirs.
std::string with_node_tips(const std::string& svg, const std::vector<graph_node>& nodes);

// A string in DOT's quoted form: backslashes and quotes escaped, line ends
// as blanks.
std::string dot_quote(const std::string& text);

}  // namespace vmap
