#include "map/site.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "map/html.h"
#include "map/json_text.h"
#include "map/map_json.h"
#include "map/tree_svg.h"

namespace vmap {

namespace {

std::string page_head(const std::string& title, const char* page_class) {
    return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           title + " - vantrel-map</title>\n<link rel=\"stylesheet\" href=\"assets/map.css\">\n</head>\n<body class=\"" +
           page_class +
           "\">\n<nav><a href=\"index.html\">Programs</a> <a href=\"members.html\">Copy members</a> "
           "<a href=\"missing.html\">Missing members</a> <a href=\"call-graph.html\">CALL graph</a> "
           "<a href=\"search.html\">Search</a></nav>\n<main>\n";
}

std::string page_tail() { return "</main>\n<script src=\"assets/map.js\"></script>\n</body>\n</html>\n"; }

size_t unused_count(const program_data& p) {
    std::set<std::string> names;
    for (const tree_line& l : p.unused_trees)
        if (l.kind != entry_kind::call) names.insert(l.name);
    for (const section_entry& s : p.unperformed) names.insert(s.name);
    return names.size();
}

std::string number(size_t n) { return std::to_string(n); }

}  // namespace

map_summary summarise(const code_base& cb) {
    map_summary s;
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        const program_data& p = cb.programs[i];
        if (p.status == read_status::unreadable) {
            ++s.skipped;
            continue;
        }
        ++s.programs_read;
        if (p.status == read_status::stopped) ++s.stopped;
        s.sections += static_cast<int>(cb.section_counts[i]);
    }
    s.members_used = static_cast<int>(cb.members.size());
    s.members_missing = static_cast<int>(cb.missing.size());
    for (const call_link& l : cb.calls)
        if (l.how == resolution::unresolved) ++s.unresolved_calls;
        else if (l.how == resolution::ambiguous) ++s.ambiguous_calls;
    return s;
}

site_builder::site_builder(const code_base& cb, const cp932_converter& c, graph_drawer* drawer)
    : cb_(cb), c_(c), drawer_(drawer), calls_out_(cb.programs.size(), 0), missing_parts_(cb.programs.size(), 0) {
    calls_of_.assign(cb.programs.size(), {});
    ambiguous_to_.assign(cb.programs.size(), {});
    for (size_t k = 0; k < cb.calls.size(); ++k) {
        ++calls_out_[cb.calls[k].from];
        calls_of_[cb.calls[k].from].push_back(k);
        for (int candidate : cb.calls[k].candidates) ambiguous_to_[candidate].push_back(k);
    }
    for (const member_use& m : cb.members) member_page_[m.file] = m.page;
    for (size_t i = 0; i < cb.programs.size(); ++i)
        for (const part_entry& part : cb.programs[i].parts)
            if (!part.found) ++missing_parts_[i];
}

void site_builder::put_text(std::string& out, const std::string& raw) {
    if (is_plain_ascii(raw))
        append_escaped(out, raw);
    else
        append_escaped(out, readable(c_, raw));
}

std::string site_builder::text(const std::string& raw) {
    std::string out;
    put_text(out, raw);
    return out;
}

std::string site_builder::program_title(size_t program) {
    const program_data& p = cb_.programs[program];
    return p.program_name.empty() ? text(base_name(p.source)) : text(p.program_name);
}

std::string site_builder::program_link(int program) {
    return "<a href=\"" + safe_href(cb_.pages[program]) + "\">" + program_title(program) + "</a>";
}

std::string site_builder::index_page() {
    map_summary s = summarise(cb_);
    std::string out = page_head("Programs", "index-page");
    out += "<h1>Programs of the code base</h1>\n<ul class=\"summary\">\n";
    out += "<li><b>" + number(s.programs_read) + "</b> programs read, <b>" + number(s.skipped) +
           "</b> skipped";
    if (s.stopped > 0) out += ", <b>" + number(s.stopped) + "</b> stopped on a full table";
    out += "</li>\n<li><b>" + number(s.sections) + "</b> sections</li>\n<li><b>" + number(s.members_used) +
           "</b> copy members used, <a href=\"missing.html\"><b>" + number(s.members_missing) +
           "</b> missing</a></li>\n<li><a href=\"call-graph.html\"><b>" + number(s.unresolved_calls) +
           "</b> unresolved CALL targets</a></li>\n";
    if (s.ambiguous_calls > 0)
        out += "<li><a href=\"call-graph.html\"><b>" + number(s.ambiguous_calls) + "</b> ambiguous CALL targets</a></li>\n";
    out += "</ul>\n";
    out += "<p><input id=\"filter\" type=\"search\" placeholder=\"Filter programs as you type\" "
           "autocomplete=\"off\"> <span id=\"shown\"></span> <button type=\"button\" id=\"show-all\" hidden>"
           "Show all</button></p>\n";
    // The rows are made by the page's script from the data below, at most a
    // screenful of matches at a time, so that the index of a large code base
    // opens and filters at once.
    out += "<table id=\"programs\">\n<thead><tr><th data-type=\"text\">Program</th>"
           "<th data-type=\"text\">Source</th><th data-type=\"num\">Parts</th><th data-type=\"num\">Sections</th>"
           "<th data-type=\"num\">Unused</th><th data-type=\"num\">Calls in</th><th data-type=\"num\">Calls out</th>"
           "<th data-type=\"num\">Missing</th></tr></thead>\n<tbody></tbody>\n</table>\n";
    std::string rows;
    {
        json_text t(rows);
        json_writer& w = t.writer();
        w.StartArray();
        for (size_t i = 0; i < cb_.programs.size(); ++i) {
            const program_data& p = cb_.programs[i];
            const std::string name = p.program_name.empty() ? base_name(p.source) : p.program_name;
            put_row(w, readable(c_, name),
                    p.status == read_status::unreadable ? std::string() : safe_href(cb_.pages[i]),
                    readable(c_, p.source), p.parts.size(), cb_.section_counts[i], unused_count(p),
                    cb_.callers[i].size(), calls_out_[i], missing_parts_[i], status_name(p.status),
                    readable(c_, p.error));
        }
        w.EndArray();
    }
    out += "<script type=\"application/json\" id=\"programs-data\">" + json_for_html(rows) + "</script>\n";
    out += "<noscript><p>The table of programs needs the page's script; map.json holds the same.</p></noscript>\n";
    return out + page_tail();
}

const call_link* site_builder::call_of(size_t program, const std::string& callee) const {
    const std::string target = call_target(callee);
    for (size_t k : calls_of_[program])
        if (cb_.calls[k].target == target) return &cb_.calls[k];
    return nullptr;
}

int site_builder::called_program(size_t program, const std::string& callee) const {
    const call_link* l = call_of(program, callee);
    return l != nullptr ? l->to : -1;
}

std::string site_builder::candidate_links(const call_link& l, int left_out) {
    std::string out;
    for (int k : l.candidates) {
        if (k == left_out) continue;
        if (!out.empty()) out += ", ";
        out += program_link(k);
    }
    return out;
}

std::string site_builder::call_link_for(size_t program, const std::string& callee) {
    const call_link* l = call_of(program, callee);
    const int to = l != nullptr ? l->to : -1;
    if (to >= 0) return "<a class=\"call\" href=\"" + safe_href(cb_.pages[to]) + "\">" + text(callee) + "</a>";
    if (l != nullptr && l->how == resolution::ambiguous)
        return "<span class=\"call ambiguous\" title=\"several programs of the code base have this name\">" +
               text(callee) + "</span> <span class=\"mark ambiguous\">ambiguous: " + candidate_links(*l) + "</span>";
    return "<span class=\"call unresolved\" title=\"not a program of the code base\">" + text(callee) + "</span>";
}

// The lines of one chapter as nested lists: a line with children is a
// <details> element that opens and closes its subtree.
std::string site_builder::tree_html(size_t program, const std::vector<tree_line>& lines) {
    std::string out;
    int tree = -1;
    std::vector<int> open;  // depths of the <details> elements still open
    auto close_to = [&](int depth) {
        while (!open.empty() && open.back() >= depth) {
            out += "</ul></details></li>\n";
            open.pop_back();
        }
    };
    for (const tree_line& l : lines) {
        if (l.tree != tree) {
            close_to(0);
            if (tree >= 0) out += "</ul>\n";
            tree = l.tree;
            out += "<ul class=\"tree\">\n";
        }
        close_to(l.depth);
        out += l.has_children ? "<li><details open><summary>" : "<li>";
        if (l.kind == entry_kind::call) {
            out += call_link_for(program, l.name);
        } else {
            out += "<span class=\"name\">";
            put_text(out, l.name);
            out += "</span>";
        }
        if (l.has_desc) {
            out += " <span class=\"desc\">(";
            put_text(out, l.desc);
            out += ")</span>";
        }
        if (l.repeated) out += " <span class=\"mark repeated\" title=\"drawn above; its children stand there\">repeated</span>";
        if (l.has_children) {
            out += "</summary><ul>\n";
            open.push_back(l.depth);
        } else {
            out += "</li>\n";
        }
    }
    close_to(0);
    if (tree >= 0) out += "</ul>\n";
    return out;
}

std::string site_builder::tree_picture(size_t program) {
    const program_data& p = cb_.programs[program];
    if (drawer_ == nullptr || p.tree.empty()) return "";
    if (p.tree.size() > tree_picture_max)
        return "<p class=\"note\">The module tree has " + number(p.tree.size()) +
               " lines, too many for a readable picture; the tree above shows it all.</p>\n";
    std::vector<picture_box> boxes(p.tree.size());
    std::vector<int> depths(p.tree.size());
    for (size_t i = 0; i < p.tree.size(); ++i) {
        const tree_line& l = p.tree[i];
        picture_box& b = boxes[i];
        b.label = readable(c_, l.name);
        if (l.kind == entry_kind::root) b.style = box_style::root;
        if (l.kind == entry_kind::call) {
            b.style = box_style::call;
            const int to = called_program(program, l.name);
            if (to >= 0) b.url = cb_.pages[to];
        }
        if (l.repeated) b.style = box_style::repeated;
        depths[i] = l.depth;
    }
    return "<div class=\"picture\">" + tree_svg(boxes, depths) + "</div>\n";
}

// The program's callers, itself and its callees in three columns: a
// neighbourhood is that shape, so it needs no general layout.
std::string site_builder::neighbourhood_picture(size_t program) {
    if (drawer_ == nullptr) return "";
    std::vector<picture_box> callers, callees;
    bool calls_itself = false;
    for (int caller : cb_.callers[program]) {
        if (caller == static_cast<int>(program)) continue;
        callers.push_back({readable(c_, cb_.programs[caller].program_name), cb_.pages[caller], box_style::plain});
    }
    for (size_t k : calls_of_[program]) {
        const call_link& l = cb_.calls[k];
        if (l.to == static_cast<int>(program)) {
            calls_itself = true;
            continue;
        }
        if (l.to >= 0)
            callees.push_back({readable(c_, l.target), cb_.pages[l.to], box_style::plain});
        else if (l.how == resolution::ambiguous)
            callees.push_back({readable(c_, l.target) + " (ambiguous)", "", box_style::plain});
        else
            callees.push_back({readable(c_, l.target), "", box_style::missing});
    }
    if (callers.empty() && callees.empty() && !calls_itself) return "";
    const picture_box self{readable(c_, cb_.programs[program].program_name), "", box_style::self};
    return "<div class=\"picture\">" + neighbourhood_svg(callers, self, callees, calls_itself) + "</div>\n";
}

std::string site_builder::program_page(size_t program) {
    const program_data& p = cb_.programs[program];
    std::string out = page_head(program_title(program), "program-page");
    out += "<h1>" + program_title(program) + "</h1>\n<dl class=\"facts\"><dt>Source</dt><dd>" + text(p.source) +
           "</dd><dt>Dialect</dt><dd>" + escape_html(p.dialect) + "</dd><dt>Counts</dt><dd>parts list " +
           number(static_cast<size_t>(p.counts[0])) + " lines, module tree " + number(static_cast<size_t>(p.counts[1])) +
           " lines, unused " + number(static_cast<size_t>(p.counts[2])) + " lines</dd></dl>\n";
    if (p.status == read_status::unreadable) out += "<p class=\"error\">Skipped: " + text(p.error) + "</p>\n";
    if (!p.table_overflow.empty())
        out += "<p class=\"error\">The scan stopped: the " + escape_html(p.table_overflow) +
               " table is full. What follows is what was read up to there.</p>\n";

    out += "<h2 id=\"parts\">Parts list</h2>\n";
    if (p.parts.empty()) {
        out += "<p class=\"none\">No COPY statements.</p>\n";
    } else {
        out += "<table class=\"parts\"><thead><tr><th>Member</th><th>Title</th><th>File</th></tr></thead><tbody>\n";
        for (const part_entry& part : p.parts) {
            out += "<tr><td>";
            if (part.found) {
                auto at = member_page_.find(part.file);
                const std::string page = at != member_page_.end() ? at->second : "";
                out += "<a class=\"member\" href=\"" + safe_href(page) + "\">" + text(part.member) + "</a>";
            } else {
                out += "<span class=\"member missing\">" + text(part.member) +
                       "</span> <span class=\"mark missing\">missing</span>";
            }
            out += "</td><td>" + text(part.title) + "</td><td>" + (part.found ? text(part.file) : text(part.error)) +
                   "</td></tr>\n";
        }
        out += "</tbody></table>\n";
    }
    if (p.parts_not_kept > 0)
        out += "<p class=\"note\">" + number(static_cast<size_t>(p.parts_not_kept)) +
               " more COPY statements are in vantrel's document, not here: the map keeps the first " +
               number(static_cast<size_t>(parts_kept_max)) + " of a program (and " +
               number(static_cast<size_t>(part_texts_kept_max / 1024)) + " KB of their names and titles).</p>\n";

    out += "<h2 id=\"data\">DATA DIVISION sections</h2>\n";
    if (p.data_sections.empty()) out += "<p class=\"none\">None.</p>\n";
    else {
        out += "<ul class=\"plain\">";
        for (const std::string& s : p.data_sections) out += "<li>" + text(s) + "</li>";
        out += "</ul>\n";
    }
    if (p.data_sections_not_kept > 0)
        out += "<p class=\"note\">" + number(static_cast<size_t>(p.data_sections_not_kept)) +
               " more DATA DIVISION sections are in vantrel's document, not here: the map keeps the first " +
               number(static_cast<size_t>(data_sections_kept_max)) + " of a program.</p>\n";

    out += "<h2 id=\"tree\">Module tree</h2>\n<p><button type=\"button\" id=\"expand-all\">Expand all</button> "
           "<button type=\"button\" id=\"collapse-all\">Collapse all</button></p>\n";
    out += p.tree.empty() ? "<p class=\"none\">No PROCEDURE DIVISION.</p>\n" : tree_html(program, p.tree);
    out += tree_picture(program);

    out += "<h2 id=\"unused\">Unused sections</h2>\n";
    if (p.unused_trees.empty() && p.unperformed.empty()) out += "<p class=\"none\">None.</p>\n";
    if (!p.unused_trees.empty()) {
        out += "<h3>Not reached from the program</h3>\n";
        out += tree_html(program, p.unused_trees);
    }
    if (!p.unperformed.empty()) {
        out += "<h3>Described but never performed</h3>\n<ul class=\"plain\">";
        for (const section_entry& s : p.unperformed)
            out += "<li><span class=\"name\">" + text(s.name) + "</span> <span class=\"desc\">(" + text(s.desc) +
                   ")</span></li>";
        out += "</ul>\n";
    }

    out += "<h2 id=\"callers\">Callers</h2>\n";
    if (cb_.callers[program].empty()) out += "<p class=\"none\">No program of the code base calls it.</p>\n";
    else {
        out += "<ul class=\"plain\">";
        for (int k : cb_.callers[program]) out += "<li>" + program_link(k) + "</li>";
        out += "</ul>\n";
    }
    if (!ambiguous_to_[program].empty()) {
        out += "<h3>CALL targets that may name it (ambiguous)</h3>\n<ul class=\"plain\">";
        for (size_t k : ambiguous_to_[program]) {
            const call_link& l = cb_.calls[k];
            out += "<li>" + program_link(l.from) + " calls <span class=\"call ambiguous\">" + text(l.target) +
                   "</span> <span class=\"mark ambiguous\">ambiguous: " + candidate_links(l) + "</span></li>";
        }
        out += "</ul>\n";
    }
    out += "<h2 id=\"calls\">CALL neighbourhood</h2>\n";
    std::string picture = neighbourhood_picture(program);
    out += picture.empty() ? "<p class=\"none\">It calls no program and no program calls it.</p>\n" : picture;
    return out + page_tail();
}

std::string site_builder::member_page(size_t member) {
    const member_use& m = cb_.members[member];
    std::string out = page_head(text(m.name), "member-page");
    out += "<h1>Copy member " + text(m.name) + "</h1>\n<dl class=\"facts\"><dt>File</dt><dd>" + text(m.file) +
           "</dd><dt>Title</dt><dd>" + text(m.title) + "</dd></dl>\n<h2>Copied by " + number(m.programs.size()) +
           " programs</h2>\n<ul class=\"plain\">";
    for (int k : m.programs) out += "<li>" + program_link(k) + "</li>";
    out += "</ul>\n";
    return out + page_tail();
}

std::string site_builder::members_page() {
    std::string out = page_head("Copy members", "members-page");
    out += "<h1>Copy members</h1>\n<table class=\"sortable\"><thead><tr><th data-type=\"text\">Member</th>"
           "<th data-type=\"text\">Title</th><th data-type=\"text\">File</th><th data-type=\"num\">Programs</th>"
           "</tr></thead><tbody>\n";
    for (const member_use& m : cb_.members)
        out += "<tr><td><a href=\"" + safe_href(m.page) + "\">" + text(m.name) + "</a></td><td>" + text(m.title) +
               "</td><td>" + text(m.file) + "</td><td>" + number(m.programs.size()) + "</td></tr>\n";
    out += "</tbody></table>\n";
    return out + page_tail();
}

std::string site_builder::missing_page() {
    std::string out = page_head("Missing members", "missing-page");
    out += "<h1>Missing copy members</h1>\n";
    if (cb_.missing.empty()) out += "<p class=\"none\">Every copy member was found.</p>\n";
    else {
        out += "<table class=\"sortable\"><thead><tr><th data-type=\"text\">Member</th><th data-type=\"num\">"
               "Programs</th><th data-type=\"text\">Needed by</th></tr></thead><tbody>\n";
        for (const member_use& m : cb_.missing) {
            out += "<tr><td><span class=\"member missing\">" + text(m.name) + "</span></td><td>" +
                   number(m.programs.size()) + "</td><td>";
            for (size_t j = 0; j < m.programs.size(); ++j) out += (j ? ", " : "") + program_link(m.programs[j]);
            out += "</td></tr>\n";
        }
        out += "</tbody></table>\n";
    }
    return out + page_tail();
}

std::string site_builder::call_graph_page() {
    std::string out = page_head("CALL graph", "graph-page");
    out += "<h1>CALL graph</h1>\n";
    std::vector<int> node_of(cb_.programs.size(), -1);
    std::vector<graph_node> nodes;
    std::vector<graph_edge> edges;
    std::map<std::string, int> unresolved, ambiguous;  // target: its node
    auto program_node = [&](int k) {
        if (node_of[k] < 0) {
            node_of[k] = static_cast<int>(nodes.size());
            nodes.push_back({readable(c_, cb_.programs[k].program_name), safe_href(cb_.pages[k]), box_style::plain});
        }
        return node_of[k];
    };
    for (const call_link& l : cb_.calls) {
        int from = program_node(l.from);
        int to;
        if (l.to >= 0) {
            to = program_node(l.to);
        } else if (l.how == resolution::ambiguous) {
            // One box for the target, with an arrow from it to each program
            // it may name.
            auto at = ambiguous.find(l.target);
            if (at == ambiguous.end()) {
                at = ambiguous.emplace(l.target, static_cast<int>(nodes.size())).first;
                nodes.push_back({readable(c_, l.target) + " (ambiguous)", "", box_style::plain});
                for (int k : l.candidates) edges.push_back({at->second, program_node(k)});
            }
            to = at->second;
        } else {
            auto at = unresolved.find(l.target);
            if (at == unresolved.end()) {
                at = unresolved.emplace(l.target, static_cast<int>(nodes.size())).first;
                nodes.push_back({readable(c_, l.target), "", box_style::missing});
            }
            to = at->second;
        }
        edges.push_back({from, to});
    }
    if (nodes.empty()) {
        out += "<p class=\"none\">No program of the code base has a CALL statement.</p>\n";
    } else if (nodes.size() > graph_node_max || drawer_ == nullptr) {
        out += "<p class=\"note\">The graph has " + number(nodes.size()) +
               " programs and targets, too many for one readable picture: each program's page shows its "
               "neighbourhood.</p>\n";
    } else {
        std::string svg = drawer_->svg(nodes, edges, "LR");
        if (!svg.empty()) out += "<div class=\"picture\">" + svg + "</div>\n";
        out += "<p class=\"legend\">Dashed red boxes: targets that are no program of the code base.";
        if (!ambiguous.empty()) out += " Boxes marked (ambiguous): targets that several programs match, with an arrow to each.";
        out += "</p>\n";
    }
    out += "<table class=\"sortable\"><thead><tr><th data-type=\"text\">Caller</th><th data-type=\"text\">"
           "Target</th><th data-type=\"text\">Resolved by</th><th data-type=\"text\">Program</th></tr></thead><tbody>\n";
    for (const call_link& l : cb_.calls) {
        out += "<tr><td>" + program_link(l.from) + "</td><td>" + text(l.target) + "</td><td>" +
               resolution_name(l.how) + "</td><td>" +
               (l.to >= 0                               ? program_link(l.to)
                : l.how == resolution::ambiguous ? "ambiguous: " + candidate_links(l)
                                                         : std::string("&mdash;")) +
               "</td></tr>\n";
    }
    out += "</tbody></table>\n";
    return out + page_tail();
}

std::string site_builder::search_data(size_t begin, size_t end, bool with_members) {
    // Programs once, and every item after them: [kind, name, description,
    // program (an index of this block's programs, or -1), page, where]; a
    // section's page and place are its program's, so they are not repeated.
    std::string programs, items;
    {
        json_text program_text(programs), item_text(items);
        json_writer& pw = program_text.writer();
        json_writer& iw = item_text.writer();
        pw.StartArray();
        iw.StartArray();
        int at = 0;
        for (size_t i = begin; i < end && i < cb_.programs.size(); ++i) {
            const program_data& p = cb_.programs[i];
            if (p.status == read_status::unreadable) continue;
            const std::string name = readable(c_, p.program_name);
            put_row(pw, name, safe_href(cb_.pages[i]));
            put_row(iw, 0, name, readable(c_, p.source), at);
            std::vector<std::string_view> described;
            for (const section_entry& s : p.sections) {
                put_row(iw, 1, readable(c_, s.name), readable(c_, s.desc), at);
                described.push_back(s.name);
            }
            std::sort(described.begin(), described.end());
            for (std::string_view s : section_name_list(p))
                if (!std::binary_search(described.begin(), described.end(), s))
                    put_row(iw, 1, readable(c_, std::string(s)), "", at);
            ++at;
        }
        if (with_members) {
            for (const member_use& m : cb_.members)
                put_row(iw, 2, readable(c_, m.name), readable(c_, m.title), -1, safe_href(m.page), readable(c_, m.file));
            for (const member_use& m : cb_.missing) put_row(iw, 3, readable(c_, m.name), "", -1, "missing.html", "");
        }
        pw.EndArray();
        iw.EndArray();
    }
    // The object's two members in the order of their names.
    return json_for_html("{\"items\":" + items + ",\"programs\":" + programs + "}");
}

size_t site_builder::search_blocks() const { return (cb_.programs.size() + search_block - 1) / search_block + 1; }

std::string site_builder::search_block_data(size_t block) {
    const size_t program_blocks = search_blocks() - 1;
    if (block >= program_blocks) return search_data(0, 0, true);
    return search_data(block * search_block, (block + 1) * search_block, false);
}

std::string site_builder::search_page(const std::vector<std::string>& blocks) {
    std::string out = page_head("Search", "search-page");
    out += "<h1>Search</h1>\n<p><input id=\"search\" type=\"search\" placeholder=\"Program, section or member "
           "name, or words of a description\" autocomplete=\"off\"> <span id=\"found\"></span></p>\n"
           "<ul id=\"results\" class=\"plain\"></ul>\n";
    for (const std::string& block : blocks) {
        out += "<script type=\"application/json\" class=\"search-data\">";
        out += block;
        out += "</script>\n";
    }
    return out + page_tail();
}

std::string site_builder::search_page() {
    std::vector<std::string> blocks;
    for (size_t b = 0; b < search_blocks(); ++b) blocks.push_back(search_block_data(b));
    return search_page(blocks);
}

std::string site_builder::code_base_page(size_t which) {
    switch (which) {
    case 0: return index_page();
    case 1: return members_page();
    case 2: return missing_page();
    case 3: return call_graph_page();
    default: return search_page();
    }
}

const char* code_base_page_name(size_t which) {
    static const char* const names[code_base_page_count] = {"index.html", "members.html", "missing.html",
                                                            "call-graph.html", "search.html"};
    return names[which < code_base_page_count ? which : code_base_page_count - 1];
}

}  // namespace vmap
