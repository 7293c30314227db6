#include "map/graph_svg.h"

#include <graphviz/gvc.h>

#include <cstdlib>

#include "map/html.h"

namespace vmap {

std::string dot_quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n' || c == '\r') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* edge_attributes(edge_style style) {
    switch (style) {
    case edge_style::dashed: return " [style=dashed]";
    case edge_style::blue: return " [style=bold,color=\"#1f5fbf\"]";
    case edge_style::green: return " [style=bold,color=\"#2e8b3e\"]";
    case edge_style::dotted_red: return " [style=dotted,color=\"#c0392b\"]";
    case edge_style::plain: break;
    }
    return "";
}

std::string with_node_tips(const std::string& svg, const std::vector<graph_node>& nodes) {
    static const std::string open = "<title>n", close = "</title>";
    std::string out;
    out.reserve(svg.size() + svg.size() / 4);
    size_t from = 0;
    for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
        const size_t digits = at + open.size();
        size_t end = digits;
        size_t k = 0;
        while (end < svg.size() && end - digits < 9 && svg[end] >= '0' && svg[end] <= '9')
            k = k * 10 + static_cast<size_t>(svg[end++] - '0');
        if (end == digits || svg.compare(end, close.size(), close) != 0) continue;  // an edge's, or the graph's
        if (k >= nodes.size() || nodes[k].tip.empty()) continue;
        out.append(svg, from, at - from);
        out += "<title>";
        append_escaped(out, nodes[k].tip);
        out += close;
        from = end + close.size();
    }
    out.append(svg, from, std::string::npos);
    return out;
}

extern "C" {
extern gvplugin_library_t gvplugin_dot_layout_LTX_library;
extern gvplugin_library_t gvplugin_core_LTX_library;
}

namespace {

// Only the layout and the SVG writer, linked in: the text layout plugins
// that a full context loads measure every label with pango, which costs
// more than the layout itself; Graphviz's own estimate of label widths is
// enough for these boxes when it reckons with a monospaced font (Courier is
// wider than the pages' IPAGothic, so every label fits its box).
// gvContextPlugins takes the table as const; only its entries' address
// field is a plain void*, which these objects convert to without a cast.
const lt_symlist_t builtin_plugins[] = {
    {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
    {"gvplugin_core_LTX_library", &gvplugin_core_LTX_library},
    {nullptr, nullptr},
};

}  // namespace

graph_drawer::graph_drawer() {
    agseterr(AGMAX);  // warnings would reach the console
    gvc_ = gvContextPlugins(builtin_plugins, 0);
}

graph_drawer::~graph_drawer() {
    if (gvc_ != nullptr) gvFreeContext(static_cast<GVC_t*>(gvc_));
}

std::string graph_drawer::svg(const std::vector<graph_node>& nodes, const std::vector<graph_edge>& edges,
                              const char* rankdir) {
    std::string dot = "digraph G {\n graph [rankdir=";
    dot += rankdir;
    dot += ",bgcolor=transparent,nodesep=0.15,ranksep=0.3];\n"
           " node [shape=box,fontsize=10,height=0.25,margin=\"0.06,0.02\",fontname=\"Courier\"];\n"
           " edge [arrowsize=0.6];\n";
    for (size_t i = 0; i < nodes.size(); ++i) {
        const graph_node& n = nodes[i];
        dot += " n" + std::to_string(i) + " [label=" + dot_quote(n.label);
        if (!n.url.empty()) dot += ",URL=" + dot_quote(n.url) + ",target=\"_top\"";
        if (!n.tip.empty()) dot += ",tooltip=" + dot_quote(n.tip);
        dot += look_of(n.style).graphviz;
        dot += "];\n";
    }
    for (const graph_edge& e : edges)
        dot += " n" + std::to_string(e.from) + " -> n" + std::to_string(e.to) + edge_attributes(e.style) + ";\n";
    dot += "}\n";

    GVC_t* gvc = static_cast<GVC_t*>(gvc_);
    if (gvc == nullptr) return "";
    std::string svg;
    Agraph_t* g = agmemread(dot.c_str());
    if (g != nullptr) {
        if (gvLayout(gvc, g, "dot") == 0) {
            char* data = nullptr;
            unsigned int length = 0;
            if (gvRenderData(gvc, g, "svg", &data, &length) == 0 && data != nullptr) {
                svg.assign(data, length);
                size_t at = svg.find("<svg");
                svg = at == std::string::npos ? std::string() : svg.substr(at);
            }
            gvFreeRenderData(data);
            gvFreeLayout(gvc, g);
        }
        agclose(g);
    }
    return with_node_tips(svg, nodes);
}

}  // namespace vmap
