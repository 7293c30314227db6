/*
 * Builds the site's pages as HTML strings, and the data of the index and search pages as JSON,
 * from in.cb (records, links, page names) and in.view (the text to show), two structures read by
 * the same indexes. A page function starts a string with page_head, lets small put_ helpers append
 * to it, and ends it with page_tail. A program's page shares one procedure_names lookup among its
 * tables, trees and picture, so that they link to the same row anchors. Search data is made in
 * blocks of programs plus one block of members, and the blocks are then set into script elements
 * of the search page.
 */
#include "map/site.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>

#include "map/html.h"
#include "map/impact_html.h"
#include "map/json_text.h"
#include "map/map_json.h"
#include "map/tree_svg.h"

namespace vmap {

// The order of the rows is the order of the navigation links in page_head, and a row's position is
// what page_number returns. The title goes into the HTML as it stands, so it must hold no
// characters that need escaping. The last column is the page's maker; search_page has two
// overloads, and the one taking a site_input is chosen because it has the same signature as the
// other makers.
const code_base_page code_base_pages[code_base_page_count] = {
    {page_kind::index, "index.html", "Programs", "index-page", index_page},
    {page_kind::members, "members.html", "Copy members", "members-page", members_page},
    {page_kind::missing, "missing.html", "Missing members", "missing-page", missing_page},
    {page_kind::call_graph, "call-graph.html", "CALL graph", "graph-page", call_graph_page},
    {page_kind::tables_files, "tables-files.html", "Tables and files", "data-page", tables_files_page},
    {page_kind::search, "search.html", "Search", "search-page", search_page},
};

// Searches the table by kind instead of using the enum's value as an index, so the rows may stand
// in another order than the enum. A new page_kind needs a row before page_head(kind) is called
// with it, or this throws std::logic_error.
size_t page_number(page_kind kind) {
    for (size_t k = 0; k < code_base_page_count; ++k)
        if (code_base_pages[k].kind == kind) return k;
    throw std::logic_error("a page kind with no page");
}

namespace {

// The reference is to a row of the static table, so it stays valid for the whole run.
const code_base_page& page_of(page_kind kind) { return code_base_pages[page_number(kind)]; }

// title: escaped already.
std::string page_head(const std::string& title, const char* page_class) {
    // The class given ends up on the body element. The paths of the style sheet and the script are
    // relative, so a page made with this head must lie in the folder that holds assets, or it
    // loses both.
    std::string out = "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    out += title;
    out += " - vantrel-map</title>\n<link rel=\"stylesheet\" href=\"assets/map.css\">\n</head>\n<body class=\"";
    out += page_class;
    out += "\">\n<nav>";
    // Each page gets the same links, its own included. File and title are constants of the table
    // and are written without escaping.
    for (size_t k = 0; k < code_base_page_count; ++k) {
        if (k > 0) out += ' ';
        out += "<a href=\"";
        out += code_base_pages[k].file;
        out += "\">";
        out += code_base_pages[k].title;
        out += "</a>";
    }
    out += "</nav>\n<main>\n";
    return out;
}

// Passing the table's title straight on keeps the rule that page_head gets escaped text, since the
// titles are plain words.
std::string page_head(page_kind kind) { return page_head(page_of(kind).title, page_of(kind).body_class); }

// Closes the main, body and html elements that page_head opened, so the two must be used as a
// pair. The script stands last, after the tables and the JSON data of the page, so that those
// elements are already parsed when it runs.
const char* page_tail() { return "</main>\n<script src=\"assets/map.js\"></script>\n</body>\n</html>\n"; }

std::string number(size_t n) { return std::to_string(n); }

// Gives the escaped text as a string of its own, for a name used twice on a page, such as in the
// title and the h1. Where a name is used once, append_escaped writes into the page without the
// extra string.
std::string text(const std::string& utf8) { return escape_html(utf8); }

// A link to a page of the site, with the escaped text.
void put_link(std::string& out, const std::string& page, const std::string& utf8) {
    // The page name and the visible text go through different functions because they stand in
    // different places: an attribute that is a link, and element text. The caller passes both raw;
    // text escaped beforehand would be escaped twice.
    out += "<a href=\"";
    append_safe_href(out, page);
    out += "\">";
    append_escaped(out, utf8);
    out += "</a>";
}

// The index is used for cb.pages and view.programs alike and is not checked here. Callers with a
// call_link test to >= 0 first, as -1 stands there for a target that is no single program.
void put_program_link(std::string& out, const site_input& in, int program) {
    put_link(out, in.cb.pages[program], in.view.programs[program].title);
}

// Links to the candidates of an ambiguous target.
void put_candidate_links(std::string& out, const site_input& in, const call_link& l) {
    // Separates the links by a comma and a space and writes nothing for an empty list, so callers
    // put their own "ambiguous: " before it.
    for (size_t k = 0; k < l.candidates.size(); ++k) {
        if (k > 0) out += ", ";
        put_program_link(out, in, l.candidates[k]);
    }
}

// What a CALL target that is no single program of the code base says when
// pointed at.
const char* const ambiguous_tip = "several programs of the code base have this name";
const char* const unresolved_tip = "not a program of the code base";

// link: the line's entry of code_base::calls, or -1.
void put_call_link(std::string& out, const site_input& in, int to, int link, const std::string& callee) {
    // The ambiguous case comes first and tests link >= 0 before it is used as an index, as link
    // may be -1. For example, to -1 with link 7 and calls[7] ambiguous writes the name followed by
    // links to its candidates; to 4 links to pages[4] whatever link is; to -1 with link -1 writes
    // a plain span with the unresolved tip.
    if (to < 0 && link >= 0 && in.cb.calls[link].how == resolution::ambiguous) {
        out += "<span class=\"call ambiguous\" title=\"";
        out += ambiguous_tip;
        out += "\">";
        append_escaped(out, callee);
        out += "</span> <span class=\"mark ambiguous\">ambiguous: ";
        put_candidate_links(out, in, in.cb.calls[link]);
        out += "</span>";
    } else if (to >= 0) {
        out += "<a class=\"call\" href=\"";
        append_safe_href(out, in.cb.pages[to]);
        out += "\">";
        append_escaped(out, callee);
        out += "</a>";
    } else {
        out += "<span class=\"call unresolved\" title=\"";
        out += unresolved_tip;
        out += "\">";
        append_escaped(out, callee);
        out += "</span>";
    }
}

// The program page's anchor of each procedure: "proc-<n>", n its index in
// the program's procedures, so that no name stands in an id.
void put_procedure_anchor(std::string& out, size_t n) {
    // The one place that spells an anchor. The row ids in put_procedures, the links in
    // put_procedure_name and the box links in put_tree_picture all come from here, so they agree:
    // index 12 gives "proc-12" in each. The "#" of a link is added by the caller.
    out += "proc-";
    append_number(out, n);
}

// A program's procedures by name (the first of each name): what its tree
// lines, performed-from lists and search items link to.
class procedure_names {
public:
    // Stores views of the names, not copies, so the program_view must outlive this object and keep
    // its procedures unchanged. The sort is stable, which leaves equal names in program order.
    // With MAIN at 0 and EXIT at 1 and 2, the sorted list is EXIT 1, EXIT 2, MAIN 0, so
    // find("EXIT") gives 1, the first of them.
    explicit procedure_names(const program_view& p) {
        by_name_.reserve(p.procedures.size());
        for (size_t k = 0; k < p.procedures.size(); ++k) by_name_.emplace_back(p.procedures[k].name, k);
        std::stable_sort(by_name_.begin(), by_name_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // The procedure's index, or -1.
    int find(std::string_view name) const {
        // lower_bound stops at the first entry not less than the name, which may be a different
        // name or the end, so both are checked before the index is used. The comparison is by
        // bytes: names that differ in case are different names.
        auto at = std::lower_bound(by_name_.begin(), by_name_.end(), name,
                                   [](const auto& e, std::string_view n) { return e.first < n; });
        return at != by_name_.end() && at->first == name ? static_cast<int>(at->second) : -1;
    }

private:
    // Name and index in p.procedures, sorted by name. The index is kept because the anchors are
    // numbered by program order, not by name order.
    std::vector<std::pair<std::string_view, size_t>> by_name_;
};

// A procedure's name, linked to its anchor when the program has it.
void put_procedure_name(std::string& out, const procedure_names* procs, const std::string& name) {
    // A null procs means that no link is wanted, and it gives the same plain span as a name that
    // is not found. k decides both the opening and the closing tag, so the two tests on it must
    // stay alike.
    const int k = procs != nullptr ? procs->find(name) : -1;
    if (k < 0) {
        out += "<span class=\"name\">";
    } else {
        out += "<a class=\"name\" href=\"#";
        put_procedure_anchor(out, static_cast<size_t>(k));
        out += "\">";
    }
    append_escaped(out, name);
    out += k < 0 ? "</span>" : "</a>";
}

// The lines of one chapter as nested lists: a line with children is a
// <details> element that opens and closes its subtree. calls: per line,
// the program a CALL line calls, else -1; links: its entry of cb.calls;
// procs: the program's procedures, which section lines link to.
void put_tree_html(std::string& out, const site_input& in, const program_view& p, const std::vector<line_view>& lines,
                   const std::vector<int>& calls, const std::vector<int>& links, const procedure_names& procs) {
    // The number of the tree being written; -1 says that no list is open yet, so the first line
    // opens one without closing any. Tree numbers must therefore not be negative, or that first
    // list would not be opened.
    int tree = -1;
    std::vector<int> open;  // depths of the <details> elements still open
    // Ends the subtrees that a line at this depth cannot belong to. Depths in open grow from
    // bottom to top, because it is run before each push. With 0, 1 and 2 open, a line of depth 1
    // closes 2 and 1 and leaves 0, so the line becomes a child of the element of depth 0. A depth
    // of 0 closes them all.
    auto close_to = [&](int depth) {
        while (!open.empty() && open.back() >= depth) {
            out += "</ul></details></li>\n";
            open.pop_back();
        }
    };
    for (size_t k = 0; k < lines.size(); ++k) {
        const line_view& l = lines[k];
        // A chapter may hold several trees one after another. A change of number first closes the
        // subtrees still open, then the old outer list, and only then starts a new one; another
        // order would nest the lists wrongly.
        if (l.tree != tree) {
            close_to(0);
            if (tree >= 0) out += "</ul>\n";
            tree = l.tree;
            out += "<ul class=\"tree\">\n";
        }
        // Must run before the item is opened, so that the line becomes a sibling of the last line
        // of its depth and not a child of it.
        close_to(l.depth);
        out += l.has_children ? "<li><details open><summary>" : "<li>";
        // calls and links are read by the line's position, so both must be as long as lines and
        // made from that same list.
        if (l.kind == entry_kind::call) {
            put_call_link(out, in, calls[k], links[k], name_of(p, l.name));
        } else {
            // Only a PERFORM line is given the lookup and so can link to a procedure row. Other
            // kinds, such as the root, get plain text even when a procedure happens to have the
            // same name.
            put_procedure_name(out, l.kind == entry_kind::perform ? &procs : nullptr, name_of(p, l.name));
        }
        if (l.has_desc && l.desc >= 0) {  // a description that was only its name is tidied away
            out += " <span class=\"desc\">(";
            append_escaped(out, name_of(p, l.desc));
            out += ")</span>";
        }
        if (l.repeated) out += " <span class=\"mark repeated\" title=\"drawn above; its children stand there\">repeated</span>";
        // A line with children leaves its item, its details element and the inner list open, and
        // its depth on the stack is the promise to close them; close_to writes those end tags
        // later. A leaf closes its item at once and is not pushed.
        if (l.has_children) {
            out += "</summary><ul>\n";
            open.push_back(l.depth);
        } else {
            out += "</li>\n";
        }
    }
    // No later line is there to close the last tree, so it is done here. An empty list of lines
    // has opened nothing, and nothing is written.
    close_to(0);
    if (tree >= 0) out += "</ul>\n";
}

// What a program's box in a picture says when pointed at: its title and
// its source.
std::string program_tip(const site_input& in, int program) {
    const program_view& p = in.view.programs[program];
    return p.title + " (" + p.source + ")";
}

void put_tree_picture(std::string& out, const site_input& in, size_t program, const procedure_names& procs) {
    const program_view& p = in.view.programs[program];
    // put_tree_svg does not use the drawer, but without one this page leaves the tree's picture
    // out, as neighbourhood_picture does with its own.
    if (in.drawer == nullptr || p.tree.empty()) return;
    // Tested before the boxes are made, so a huge tree costs only a note. A tree of exactly
    // tree_picture_max lines is still drawn.
    if (p.tree.size() > tree_picture_max) {
        out += "<p class=\"note\">The module tree has " + number(p.tree.size()) +
               " lines, too many for a readable picture; the tree above shows it all.</p>\n";
        return;
    }
    const std::vector<int>& calls = in.cb.facts[program].tree_calls;
    // boxes and depths run parallel to p.tree, with one entry for each line. tree_calls is read by
    // the same index, so no line may be skipped in the loop.
    std::vector<picture_box> boxes(p.tree.size());
    std::vector<int> depths(p.tree.size());
    for (size_t i = 0; i < p.tree.size(); ++i) {
        const line_view& l = p.tree[i];
        picture_box& b = boxes[i];
        b.label = name_of(p, l.name);
        // The name is the fallback tip, so no box is without one. The PERFORM and CALL cases below
        // may replace it with something more telling.
        b.tip = l.has_desc && l.desc >= 0 ? name_of(p, l.desc) : b.label;
        if (l.kind == entry_kind::root) b.style = box_style::root;
        if (l.kind == entry_kind::perform) {
            // Links the box to the procedure's row on the same page. A name that is no procedure
            // of the program keeps its box without a link.
            const int k = procs.find(name_of(p, l.name));
            if (k >= 0) {
                b.url = "#";
                put_procedure_anchor(b.url, static_cast<size_t>(k));
                // The procedure's own description is used only when the line says it has none. A
                // line whose has_desc is set but whose desc is negative had a description that was
                // just its name, and it keeps the name as its tip.
                if (!l.has_desc && p.procedures[static_cast<size_t>(k)].desc >= 0)
                    b.tip = name_of(p, p.procedures[static_cast<size_t>(k)].desc);
            }
        }
        if (l.kind == entry_kind::call) {
            b.style = box_style::call;
            // For a program of the code base the tip becomes its title and source, in place of the
            // line's description. A call with -1 keeps the call style but has no link.
            if (calls[i] >= 0) {
                b.url = in.cb.pages[calls[i]];
                b.tip = program_tip(in, calls[i]);
            }
        }
        // Set after the kinds so that it wins: a repeated CALL line gets the style of a repeated
        // line, not that of a call. Its link and tip stay as set above.
        if (l.repeated) b.style = box_style::repeated;
        depths[i] = l.depth;
    }
    out += "<div class=\"picture\">";
    put_tree_svg(out, boxes, depths);
    out += "</div>\n";
}

// The program's callers, itself and its callees in three columns: a
// neighbourhood is that shape, so it needs no general layout.
std::string neighbourhood_picture(const site_input& in, size_t program) {
    if (in.drawer == nullptr) return "";
    std::vector<picture_box> callers, callees;
    bool calls_itself = false;
    for (int caller : in.cb.callers[program]) {
        // A program that calls itself is among its own callers. It is left out here, and the loop
        // over its calls notes it in calls_itself, so it does not appear as a second box beside
        // its own.
        if (caller == static_cast<int>(program)) continue;
        callers.push_back({in.view.programs[caller].name, in.cb.pages[caller], box_style::plain, program_tip(in, caller)});
    }
    // A callee once, however many kinds of edge reach it.
    std::set<std::string> shown;
    // The entries are indexes into cb.calls, and call_targets in the view is read by the same
    // index.
    for (size_t k : in.cb.facts[program].calls) {
        const call_link& l = in.cb.calls[k];
        if (l.to == static_cast<int>(program)) {
            calls_itself = true;
            continue;
        }
        // Starts as an unresolved target and is replaced or changed by the first case that fits: a
        // known program, an ambiguous name, or an identifier whose names are not known. What
        // remains is a name that is no program of the code base.
        picture_box box{in.view.call_targets[k], "", box_style::missing, unresolved_tip};
        if (l.to >= 0) box = {in.view.call_targets[k], in.cb.pages[l.to], box_style::plain, program_tip(in, l.to)};
        else if (l.how == resolution::ambiguous)
            box = {in.view.call_targets[k] + " (ambiguous)", "", box_style::plain, ambiguous_tip};
        else if (l.kind == call_kind::unresolved_dynamic) box.label += " (identifier)";
        // A known program is keyed by its index, so a CALL and a CICS LINK to it give one box.
        // Other targets are keyed by their label after a NUL character, which keeps a target named
        // "12" apart from program 12. The label already carries its "(ambiguous)" or
        // "(identifier)" ending, so those stay apart from a plain target of the same name.
        const std::string key = l.to >= 0 ? std::to_string(l.to) : '\0' + box.label;
        if (shown.insert(key).second) callees.push_back(std::move(box));
    }
    // A program that calls just itself has no callers or callees left in the lists, but it still
    // gets a picture because of calls_itself.
    if (callers.empty() && callees.empty() && !calls_itself) return "";
    const picture_box self{in.view.programs[program].name, "", box_style::self, program_tip(in, static_cast<int>(program))};
    return "<div class=\"picture\">" + neighbourhood_svg(callers, self, callees, calls_itself) + "</div>\n";
}

// Defined with put_line_text below.
void put_line_link(std::string& out, const site_input& in, size_t program, int file, int line);

// Walks three lists side by side: the parts to show, part_members with the index of each part's
// member, and the COPY records that give the lines. Only the last is tested for its length, so
// part_members must be as long as p.parts.
void put_parts(std::string& out, const site_input& in, size_t program) {
    const program_view& p = in.view.programs[program];
    const std::vector<int>& members = in.cb.facts[program].part_members;
    const std::vector<copy_record>& copies = in.cb.programs[program].faithful.copies;
    out += "<h2 id=\"parts\">Parts list</h2>\n";
    if (p.parts.empty()) {
        out += "<p class=\"none\">No COPY statements.</p>\n";
    } else {
        out += "<table class=\"parts\"><thead><tr><th>Member</th><th>Title</th><th>File</th><th>Line</th></tr></thead>"
               "<tbody>\n";
        for (size_t k = 0; k < p.parts.size(); ++k) {
            const part_view& part = p.parts[k];
            out += "<tr><td>";
            // A part that was found links to its member's page, or to "#" when it has no entry in
            // cb.members. One that was not found becomes plain text with a mark, and its File cell
            // further on shows the error instead of a file name.
            if (part.found) {
                out += "<a class=\"member\" href=\"";
                if (members[k] >= 0) append_safe_href(out, in.cb.members[members[k]].page);
                else out += '#';
                out += "\">";
                append_escaped(out, name_of(p, part.member));
                out += "</a>";
            } else {
                out += "<span class=\"member missing\">";
                append_escaped(out, name_of(p, part.member));
                out += "</span> <span class=\"mark missing\">missing</span>";
            }
            out += "</td><td>";
            append_escaped(out, name_of(p, part.title));
            out += "</td><td>";
            append_escaped(out, name_of(p, part.found ? part.file : part.error));
            out += "</td><td>";
            // The faithful reading's COPY statements stand in the parts' order.
            if (k < copies.size()) put_line_link(out, in, program, copies[k].at.file, copies[k].at.line);
            out += "</td></tr>\n";
        }
        out += "</tbody></table>\n";
    }
    // Says how much was cut off by the limits, so that a reader does not take the table for the
    // whole list. The limit on text is shown in whole KB, as the division drops any remainder.
    if (p.parts_not_kept > 0)
        out += "<p class=\"note\">" + number(static_cast<size_t>(p.parts_not_kept)) +
               " more COPY statements are in vantrel's document, not here: the map keeps the first " +
               number(static_cast<size_t>(parts_kept_max)) + " of a program (and " +
               number(static_cast<size_t>(part_texts_kept_max / 1024)) + " KB of their names and titles).</p>\n";
}

void put_data_sections(std::string& out, const program_view& p) {
    out += "<h2 id=\"data\">DATA DIVISION sections</h2>\n";
    if (p.data_sections.empty()) out += "<p class=\"none\">None.</p>\n";
    else {
        out += "<ul class=\"plain\">";
        for (const std::string& s : p.data_sections) {
            out += "<li>";
            append_escaped(out, s);
            out += "</li>";
        }
        out += "</ul>\n";
    }
    // Same note as for the parts list, with a limit on the number of sections alone.
    if (p.data_sections_not_kept > 0)
        out += "<p class=\"note\">" + number(static_cast<size_t>(p.data_sections_not_kept)) +
               " more DATA DIVISION sections are in vantrel's document, not here: the map keeps the first " +
               number(static_cast<size_t>(data_sections_kept_max)) + " of a program.</p>\n";
}

// Shows two different findings. unused_trees are whole trees of lines that the program does not
// reach; unperformed are single sections with a description that nothing performs. "None." appears
// only when both are empty.
void put_unused(std::string& out, const site_input& in, size_t program, const procedure_names& procs) {
    const program_view& p = in.view.programs[program];
    out += "<h2 id=\"unused\">Unused sections</h2>\n";
    if (p.unused_trees.empty() && p.unperformed.empty()) out += "<p class=\"none\">None.</p>\n";
    if (!p.unused_trees.empty()) {
        out += "<h3>Not reached from the program</h3>\n";
        // unused_calls and unused_links belong to the lines of unused_trees. Those of the module
        // tree have the same types, so a mix-up would compile and then link the wrong programs or
        // read past the end.
        put_tree_html(out, in, p, p.unused_trees, in.cb.facts[program].unused_calls, in.cb.facts[program].unused_links, procs);
    }
    if (!p.unperformed.empty()) {
        out += "<h3>Described but never performed</h3>\n<ul class=\"plain\">";
        for (const section_view& s : p.unperformed) {
            out += "<li>";
            // A linked name leads to the section's row in the procedures table, if the program has
            // one of that name.
            put_procedure_name(out, &procs, name_of(p, s.name));
            out += " <span class=\"desc\">(";
            append_escaped(out, name_of(p, s.desc));
            out += ")</span></li>";
        }
        out += "</ul>\n";
    }
}

// Lists the callers that are certain first, then the ambiguous calls, and ends with the picture of
// the neighbourhood.
void put_calls(std::string& out, const site_input& in, size_t program) {
    out += "<h2 id=\"callers\">Callers</h2>\n";
    if (in.cb.callers[program].empty()) out += "<p class=\"none\">No program of the code base calls it.</p>\n";
    else {
        out += "<ul class=\"plain\">";
        for (int k : in.cb.callers[program]) {
            out += "<li>";
            put_program_link(out, in, k);
            out += "</li>";
        }
        out += "</ul>\n";
    }
    // Indexes into cb.calls of the calls for which this program is one candidate among several.
    // They are kept out of the callers, since it is not known which program is meant; each item
    // names the caller, the target and the candidates, this program among them.
    const std::vector<size_t>& ambiguous = in.cb.facts[program].ambiguous_in;
    if (!ambiguous.empty()) {
        out += "<h3>CALL targets that may name it (ambiguous)</h3>\n<ul class=\"plain\">";
        for (size_t k : ambiguous) {
            const call_link& l = in.cb.calls[k];
            out += "<li>";
            put_program_link(out, in, l.from);
            out += " calls <span class=\"call ambiguous\">";
            append_escaped(out, in.view.call_targets[k]);
            out += "</span> <span class=\"mark ambiguous\">ambiguous: ";
            put_candidate_links(out, in, l);
            out += "</span></li>";
        }
        out += "</ul>\n";
    }
    out += "<h2 id=\"calls\">CALL neighbourhood</h2>\n";
    std::string picture = neighbourhood_picture(in, program);
    out += picture.empty() ? "<p class=\"none\">It calls no program and no program calls it.</p>\n" : picture;
}

// document_files is optional and may be shorter than the list of programs. A null pointer, an
// index past its end and an empty name all mean that no link is written.
void put_document_link(std::string& out, const site_input& in, size_t program) {
    if (in.document_files == nullptr || program >= in.document_files->size()) return;
    const std::string& file = (*in.document_files)[program];
    if (!file.empty()) out += "<p class=\"document-link\"><a href=\"" + safe_href(file) + "\">vantrel's document</a></p>\n";
}

// A line of the program's source ("line 12"), or of a member ("FILE line 3").
const std::string& file_name(const program_view& p, int file) {
    // Returns a reference, so a file number outside the list needs an empty string that outlives
    // the call; the static one serves. This lets callers pass -1 without a test of their own.
    static const std::string none;
    return file >= 0 && static_cast<size_t>(file) < p.files.size() ? p.files[static_cast<size_t>(file)] : none;
}

void put_line_text(std::string& out, const program_view& p, int file, int line) {
    if (file != 0) {
        append_escaped(out, file_name(p, file));
        out += ' ';
    }
    out += "line ";
    append_number(out, static_cast<size_t>(line));
}

// The start of a link to the row of the line on its file's page, for
// the words that follow; false, and nothing written, when the line names
// no page. close_line_link ends it.
bool open_line_link(std::string& out, const site_input& in, size_t program, const fact_line& at) {
    // The opening of the link is written before it is known whether the line has a page. The old
    // length is kept so that the half-written tag can be cut off again, leaving out just as it
    // was.
    const size_t start = out.size();
    out += "<a class=\"line\" href=\"";
    if (!append_line_href(out, in.cb, program, at)) {
        out.resize(start);
        return false;
    }
    out += "\">";
    return true;
}

// Takes the result of open_line_link, so that callers can write the words in between without a
// branch: they become a link or stay plain text.
void close_line_link(std::string& out, bool opened) {
    if (opened) out += "</a>";
}

// A line of the program's facts (put_line_text), linked to that line of
// its file's page.
void put_line_link(std::string& out, const site_input& in, size_t program, int file, int line) {
    // The text is written in both cases; a line without a page is still named, just not linked.
    const bool linked = open_line_link(out, in, program, fact_line{file, line});
    put_line_text(out, in.view.programs[program], file, line);
    close_line_link(out, linked);
}

// Where the program stands: its lines, its container and the programs it
// contains (they follow it among its source's programs).
void put_program_place(std::string& out, const site_input& in, size_t program) {
    const program_view& p = in.view.programs[program];
    // The lines, the attributes and the nesting come from the faithful reading, so without one
    // there is nothing to show and the section is left out.
    if (!p.faithful) return;
    const faithful_program& f = in.cb.programs[program].faithful;
    out += "<dl class=\"facts\"><dt>Lines</dt><dd>";
    // The link is made from the record's file and line, the visible number from the view. The
    // result is kept in one variable used twice, so each link must be closed before the next is
    // opened.
    bool linked = open_line_link(out, in, program, f.first);
    append_number(out, static_cast<size_t>(p.first_line));
    close_line_link(out, linked);
    out += "&ndash;";
    linked = open_line_link(out, in, program, f.last);
    append_number(out, static_cast<size_t>(p.last_line));
    close_line_link(out, linked);
    out += "</dd>";
    if (!p.attributes.empty()) {
        out += "<dt>Attributes</dt><dd>";
        for (size_t k = 0; k < p.attributes.size(); ++k) out += (k ? " " : "") + p.attributes[k];
        out += "</dd>";
    }
    const int parent = in.cb.programs[program].faithful.parent;
    if (parent >= 0) {
        out += "<dt>Contained in</dt><dd>";
        put_program_link(out, in, parent);
        out += "</dd>";
    }
    bool children = false;
    const std::string& source = in.cb.programs[program].source;
    // Looks only at the programs right after this one and stops at the first from another source.
    // This needs the programs of a source to stand together, with a container before what it
    // contains. Only direct children pass the parent test: if 4 lies in 3 and 5 lies in 4, the
    // page of 3 lists 4 but not 5.
    for (size_t k = program + 1; k < in.cb.programs.size() && in.cb.programs[k].source == source; ++k) {
        if (in.cb.programs[k].faithful.parent != static_cast<int>(program)) continue;
        // The heading and the list are opened at the first child, so a program that contains none
        // gets no empty heading. children also tells whether the list must be closed afterwards.
        if (!children) out += "<dt>Contains</dt><dd><ul class=\"plain\">";
        children = true;
        out += "<li>";
        put_program_link(out, in, static_cast<int>(k));
        out += "</li>";
    }
    if (children) out += "</ul></dd>";
    out += "</dl>\n";
}

// Where the program starts: its first procedure outside the DECLARATIVES,
// or -1.
int start_procedure(const program_view& p) {
    for (size_t k = 0; k < p.procedures.size(); ++k)
        if (!p.procedures[k].declarative) return static_cast<int>(k);
    // Reached when there are no procedures or all of them are declaratives. No index equals -1, so
    // no row is then marked as the start.
    return -1;
}

// The THRU ranges a procedure is part of, each once, in the order of the
// lines that perform them.
std::vector<const reach_view*> ranges_through(const procedure_view& h) {
    // The result points into h.reached and is valid only as long as h is. A negative first means
    // that the line performs no range. With A THRU C on two lines and B THRU C on a third, the
    // result has two entries, in that order, because ranges count as the same when both ends are
    // the same.
    std::vector<const reach_view*> out;
    for (const reach_view& r : h.reached) {
        if (r.first < 0) continue;
        bool seen = false;
        for (const reach_view* o : out) seen = seen || (o->first == r.first && o->last == r.last);
        if (!seen) out.push_back(&r);
    }
    return out;
}

// The procedures with their lines and descriptions, and for each the
// PERFORMs and GO TOs that reach it, each linked to its line (the items
// carry the line as data: data-file, data-line, data-how), and the THRU
// ranges it is part of. Each row is the procedure's anchor.
void put_procedures(std::string& out, const site_input& in, size_t program, const procedure_names& procs) {
    const program_view& p = in.view.programs[program];
    if (!p.faithful) return;
    out += "<h2 id=\"procedures\">Procedures</h2>\n";
    if (p.procedures.empty()) {
        out += "<p class=\"none\">No sections or paragraphs.</p>\n";
        return;
    }
    // Found once before the loop, as it is used both for the row of the start itself and for the
    // paragraphs of a starting section.
    const int start = start_procedure(p);
    out += "<table class=\"procedures\"><thead><tr><th>Procedure</th><th>Kind</th><th>Line</th><th>Description</th>"
           "<th>Performed from</th><th>In THRU ranges</th></tr></thead><tbody>\n";
    for (size_t k = 0; k < p.procedures.size(); ++k) {
        const procedure_view& h = p.procedures[k];
        // The anchor uses the position in p.procedures, which is also what procedure_names
        // returns. Rows of a name that occurs twice get different anchors, and links by name go to
        // the first.
        out += "<tr id=\"";
        put_procedure_anchor(out, k);
        out += "\"><td class=\"name\">";
        append_escaped(out, h.name);
        out += "</td><td>";
        out += h.is_section ? "section" : "paragraph";
        out += "</td><td>";
        put_line_link(out, in, program, h.file, h.line);
        out += "</td><td class=\"desc\">";
        append_escaped(out, name_of(p, h.desc));
        out += "</td><td>";
        // The start of the program is tested first, because it runs even when nothing names it.
        // The list of lines that reach a procedure is written separately below, so a start that is
        // also performed shows both the mark and the list.
        if (static_cast<int>(k) == start) {
            out += "<span class=\"mark start\">Start of the program</span>";
        } else if (h.reached.empty()) {
            // A paragraph runs when its section does, named or not.
            const int section = h.section < 0 ? -1 : procs.find(name_of(p, h.section));
            // section is tested for -1 before it is compared with start, as start may be -1 too.
            // For example, a paragraph that nothing names, in a section that is performed, is
            // marked as running in that section; if nothing reaches the section either, and it is
            // not the start, the paragraph is marked as never performed.
            if (section >= 0 && (section == start || !p.procedures[static_cast<size_t>(section)].reached.empty())) {
                out += "<span class=\"mark part-of\">Runs in section</span> ";
                put_procedure_name(out, &procs, name_of(p, h.section));
            } else {
                out += "<span class=\"mark never\">Never performed</span>";
            }
        }
        if (!h.reached.empty()) {
            out += "<ul class=\"plain reached\">";
            for (const reach_view& r : h.reached) {
                out += "<li data-file=\"";
                append_escaped(out, file_name(p, r.file));
                out += "\" data-line=\"";
                append_number(out, static_cast<size_t>(r.line));
                out += "\" data-how=\"";
                out += r.how;
                out += "\">";
                // The string_view makes this a comparison of characters even if how is a plain
                // char pointer. A value other than "go-to" is shown as PERFORM.
                out += std::string_view(r.how) == "go-to" ? "GO TO" : "PERFORM";
                out += " from ";
                // A negative from means that the statement stands in no named procedure, so there
                // is no name to link.
                if (r.from < 0) out += "the start";
                else put_procedure_name(out, &procs, name_of(p, r.from));
                out += ", ";
                put_line_link(out, in, program, r.file, r.line);
                if (r.first >= 0) {
                    out += " (";
                    append_escaped(out, name_of(p, r.first));
                    out += " THRU ";
                    append_escaped(out, name_of(p, r.last));
                    out += ')';
                }
                out += "</li>";
            }
            out += "</ul>";
        }
        out += "</td><td>";
        // The previous column repeats a range for each line that performs it; this one shows it
        // once, with both ends linked to their rows.
        for (const reach_view* r : ranges_through(h)) {
            out += "<span class=\"range\">";
            put_procedure_name(out, &procs, name_of(p, r->first));
            out += " THRU ";
            put_procedure_name(out, &procs, name_of(p, r->last));
            out += "</span> ";
        }
        out += "</td></tr>\n";
    }
    out += "</tbody></table>\n<p class=\"legend\">Never performed: no PERFORM and no GO TO names it, and it is no "
           "paragraph of a section that runs. Runs in section: a paragraph that nothing names, of a section that "
           "runs.</p>\n";
}

// A box over the table of that id that filters its rows as you type, and
// the count of rows shown (the page's script does both).
std::string filter_box(const char* table, const char* noun) {
    // The first argument must be the id of the table written after the box, since data-table is
    // how the two are tied together. The noun is used in the placeholder and in data-noun. Both
    // are written unescaped, so pass plain constants, such as "missing-members" and "missing
    // members".
    return std::string("<p><input class=\"table-filter\" type=\"search\" data-table=\"") + table + "\" data-noun=\"" +
           noun + "\" placeholder=\"Filter " + noun + " as you type\" autocomplete=\"off\"> <span class=\"shown\"></span></p>\n";
}

// The table's page comes from cb and its name from the view, by the same index. put_file_link does
// the same for files.
void put_table_link(std::string& out, const site_input& in, int table) {
    put_link(out, in.cb.sql_tables[table].page, in.view.sql_tables[table]);
}

void put_file_link(std::string& out, const site_input& in, int file) {
    put_link(out, in.cb.files[file].page, in.view.files[file]);
}

void put_joined(std::string& out, const std::vector<std::string>& names) {
    for (size_t k = 0; k < names.size(); ++k) {
        if (k > 0) out += ", ";
        append_escaped(out, names[k]);
    }
}

// The counts of a file's READs, WRITEs, REWRITEs and DELETEs, as cells.
void put_io_cells(std::string& out, const file_user& u) {
    // The order must be that of the headings in io_heads, or the counts stand under the wrong
    // words. The counts must not be negative, because of the cast.
    for (int n : {u.reads, u.writes, u.rewrites, u.deletes}) {
        out += "<td>";
        append_number(out, static_cast<size_t>(n));
        out += "</td>";
    }
}

// Four columns, shared by the program pages and the file pages. A row without counts must still
// write four cells, or the cells after them move to the left.
const char* const io_heads = "<th data-type=\"num\">READ</th><th data-type=\"num\">WRITE</th>"
                             "<th data-type=\"num\">REWRITE</th><th data-type=\"num\">DELETE</th>";

// The CICS commands, SQL tables and files of the program.
void put_beyond(std::string& out, const site_input& in, size_t program) {
    const program_view& p = in.view.programs[program];
    if (!p.faithful) return;
    // The sql_tables and files of the facts run parallel to those of the view and lead from a row
    // to its page. Both are tested for their length, and a row beyond it shows the plain name
    // without a link.
    const program_facts& f = in.cb.facts[program];
    if (!p.cics.empty()) {
        out += "<h2 id=\"cics\">CICS</h2>\n<table class=\"cics\"><thead><tr><th>Command</th><th>Name</th>"
               "<th>Mapset</th><th>Line</th></tr></thead><tbody>\n";
        for (const cics_view& k : p.cics) {
            out += "<tr><td>";
            append_escaped(out, k.kind);
            out += "</td><td>";
            append_escaped(out, k.name);
            out += "</td><td>";
            append_escaped(out, k.mapset);
            out += "</td><td>";
            put_line_link(out, in, program, k.file, k.line);
            out += "</td></tr>\n";
        }
        out += "</tbody></table>\n";
    }
    if (!p.sql_tables.empty()) {
        out += "<h2 id=\"sql-tables\">SQL tables</h2>\n<table class=\"sql\"><thead><tr><th>Table</th><th>Statement</th>"
               "<th>Cursor</th><th>Line</th></tr></thead><tbody>\n";
        for (size_t k = 0; k < p.sql_tables.size(); ++k) {
            const sql_view& t = p.sql_tables[k];
            out += "<tr><td>";
            if (k < f.sql_tables.size()) put_table_link(out, in, f.sql_tables[k]);
            else append_escaped(out, t.table);
            out += "</td><td>";
            append_escaped(out, t.kind);
            out += "</td><td>";
            append_escaped(out, t.cursor);
            out += "</td><td>";
            put_line_link(out, in, program, t.file, t.line);
            out += "</td></tr>\n";
        }
        out += "</tbody></table>\n";
    }
    if (!p.selected_files.empty()) {
        out += "<h2 id=\"files\">Files</h2>\n<table class=\"files\"><thead><tr><th>SELECT</th><th>ASSIGN</th>"
               "<th>OPEN</th>" + std::string(io_heads) + "<th>Line</th></tr></thead><tbody>\n";
        for (size_t k = 0; k < p.selected_files.size(); ++k) {
            const file_view& d = p.selected_files[k];
            // The counts and the OPEN modes are kept with the file, not with the program, so this
            // looks for the entry of this program there. The SELECT name must match too, because
            // one program may select the same file under two names. The name compared is the
            // record's, as that is what the entry was given, not the view's text. With no match,
            // user stays null and the cells stay empty.
            const file_user* user = nullptr;
            if (k < f.files.size())
                for (const file_user& u : in.cb.files[f.files[k]].users)
                    if (u.program == static_cast<int>(program) && u.select == in.cb.programs[program].faithful.selected_files[k].name)
                        user = &u;
            out += "<tr><td>";
            append_escaped(out, d.name);
            out += "</td><td>";
            if (k < f.files.size()) put_file_link(out, in, f.files[k]);
            else append_escaped(out, d.assign);
            out += "</td><td>";
            if (user) put_joined(out, user->modes);
            out += "</td>";
            if (user) put_io_cells(out, *user);
            else out += "<td></td><td></td><td></td><td></td>";
            out += "<td>";
            // The link goes to the file and line of the record, while the text is written for file
            // 0 and so reads "line" and the number, without a file name.
            const bool linked = open_line_link(out, in, program, in.cb.programs[program].faithful.selected_files[k].at);
            put_line_text(out, p, 0, d.line);
            close_line_link(out, linked);
            out += "</td></tr>\n";
        }
        out += "</tbody></table>\n";
    }
}

// The program's CALL statements (and CICS LINK and XCTL) with their lines:
// a literal's target, or an identifier with the programs it may name.
void put_call_statements(std::string& out, const site_input& in, size_t program) {
    // Works from the statements as they were read, while cb.calls holds the links made from them.
    // One statement with an identifier may have several links, so each row searches the program's
    // links for those that belong to it.
    const faithful_program& f = in.cb.programs[program].faithful;
    if (!f.present || f.calls.empty()) return;
    out += "<h2 id=\"call-statements\">CALL statements</h2>\n<table class=\"calls\"><thead><tr><th>Target</th>"
           "<th>Statement</th><th>Line</th></tr></thead><tbody>\n";
    for (const call_record& r : f.calls) {
        out += "<tr><td>";
        bool named = false;  // the identifier, before the first of its names
        for (size_t e : in.cb.facts[program].calls) {
            const call_link& l = in.cb.calls[e];
            // A literal matches a link that has no identifier and the same target; an identifier
            // matches the links made from that identifier. So CALL 'SUB1' finds the link to SUB1,
            // and a CALL of WS-PGM that may hold A or B finds both and gives "WS-PGM: A B".
            // Without the test for an empty identifier, a literal could take a link that came from
            // an identifier.
            if ((r.literal ? !l.identifier.empty() || l.target != r.target : l.identifier != r.target)) continue;
            if (!r.literal && !named) {
                append_escaped(out, in.view.call_identifiers[e]);
                out += ':';
                named = true;
            }
            // This link has no program name to offer. The identifier and its colon are already
            // written, and they are all the cell shows.
            if (!r.literal && l.kind == call_kind::unresolved_dynamic) continue;
            if (!r.literal) out += ' ';
            if (l.to >= 0) put_program_link(out, in, l.to);
            else append_escaped(out, in.view.call_targets[e]);
            // One link is enough for a literal. An identifier goes on, to collect the rest of its
            // names.
            if (r.literal) break;
        }
        out += "</td><td>";
        append_escaped(out, via_name(r.via));
        out += "</td><td>";
        put_line_link(out, in, program, r.at.file, r.at.line);
        out += "</td></tr>\n";
    }
    out += "</tbody></table>\n";
}

// An empty list is written as "None.", whereas a program without a faithful reading gets no
// heading at all, so the two cases can be told apart on the page.
void put_diagnostics(std::string& out, const site_input& in, size_t program) {
    const program_view& p = in.view.programs[program];
    if (!p.faithful) return;
    out += "<h2 id=\"diagnostics\">Diagnostics</h2>\n";
    if (p.diagnostics.empty()) {
        out += "<p class=\"none\">None.</p>\n";
        return;
    }
    out += "<ul class=\"plain diagnostics\">";
    for (const diagnostic_view& d : p.diagnostics) {
        out += "<li><span class=\"mark\">";
        append_escaped(out, d.kind);
        out += "</span> ";
        put_line_link(out, in, program, d.file, d.line);
        if (!d.text.empty()) {
            out += ": ";
            append_escaped(out, d.text);
        }
        out += "</li>";
    }
    out += "</ul>\n";
}

// The search items of a program's procedures: [kind (1 section, 4
// paragraph), name, description, program, line, its index among the
// procedures (its anchor)]; line on the program's source page (a number),
// the whole link when the header stands in another file (a member), or 0.
// Every section, and every paragraph that something performs or goes to
// or that has a description: the paragraphs nothing names and nothing
// describes (the EXIT paragraphs, mostly) would double the data. A section
// the core names that is no procedure of the program follows them as [1,
// name, description, program]. The description is the core's when its
// SECTION table has one, as the search has always shown.
void put_search_procedures(json_writer& w, const site_input& in, size_t program, int at) {
    // described is the SECTION table sorted by name, for the binary search below. It holds views,
    // so p must not change meanwhile, and the stable sort makes the first entry win when a name
    // occurs twice.
    const program_view& p = in.view.programs[program];
    std::vector<std::pair<std::string_view, std::string_view>> described;
    described.reserve(p.sections.size());
    for (const section_view& s : p.sections) described.emplace_back(name_of(p, s.name), name_of(p, s.desc));
    std::stable_sort(described.begin(), described.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t k = 0; k < p.procedures.size(); ++k) {
        const procedure_view& h = p.procedures[k];
        // Sections always pass. A paragraph is dropped only when nothing reaches it and it has no
        // description.
        if (!h.is_section && h.reached.empty() && h.desc < 0) continue;
        std::string_view desc = name_of(p, h.desc);
        // Starts from the procedure's own description and replaces it when the table has an entry
        // of that name, even if that entry's description is empty.
        if (h.is_section) {
            auto d = std::lower_bound(described.begin(), described.end(), std::string_view(h.name),
                                      [](const auto& e, std::string_view n) { return e.first < n; });
            if (d != described.end() && d->first == h.name) desc = d->second;
        }
        w.StartArray();
        w.Int(h.is_section ? 1 : 4);
        put_json(w, h.name);
        put_json(w, desc);
        w.Int(at);
        const std::string href = h.file == 0 ? "" : line_href(in.cb, program, {h.file, h.line});
        if (h.file == 0) w.Int(h.line);
        else if (href.empty()) w.Int(0);
        else put_json(w, safe_href(href));
        w.Uint64(k);
        w.EndArray();
    }
    // Used to find the names that the loop above has not written. The items that follow have no
    // line and no index, as there is no procedure row to lead to.
    const procedure_names procs(p);
    for (const section_view& s : p.sections)
        if (procs.find(name_of(p, s.name)) < 0) put_row(w, 1, name_of(p, s.name), name_of(p, s.desc), at);
    // These sections have no description, so an empty one fills its place and the item keeps the
    // same fields as the others.
    for (const std::string& s : p.undescribed_sections)
        if (procs.find(s) < 0) put_row(w, 1, s, "", at);
}

std::string search_data(const site_input& in, size_t begin, size_t end, bool with_members) {
    // Programs once, each [name, page, its first line's link or ""], and
    // every item after them: [kind, name, description, program (an index of
    // this block's programs, or -1), page, where] for a program or a member;
    // a section's or paragraph's page and place are its program's, so they
    // are not repeated (put_search_procedures).
    std::string programs, items;
    {
        // Programs and items are written side by side in one pass, into two strings. The scope
        // ends before the strings are joined, so both writers are gone by the time their text is
        // used.
        json_text program_text(programs), item_text(items);
        json_writer& pw = program_text.writer();
        json_writer& iw = item_text.writer();
        pw.StartArray();
        iw.StartArray();
        // Position in this block's list of programs, not in cb.programs. If the second of three
        // programs is unreadable, the first and third get 0 and 1. It must go up exactly when a
        // program row is written, or the items would point to the wrong program.
        int at = 0;
        // end may lie past the last program, as it does for a last block that is not full, so the
        // size is tested as well. With begin and end both 0 no program is written.
        for (size_t i = begin; i < end && i < in.cb.programs.size(); ++i) {
            const program_view& p = in.view.programs[i];
            if (p.status == read_status::unreadable) continue;
            const faithful_program& f = in.cb.programs[i].faithful;
            const std::string first = f.present ? line_href(in.cb, i, f.first) : "";
            put_row(pw, p.name, safe_href(in.cb.pages[i]), first.empty() ? first : safe_href(first));
            put_row(iw, 0, p.name, p.source, at);
            put_search_procedures(iw, in, i, at);
            ++at;
        }
        // Members and missing members belong to no program, hence the -1, and they are written
        // into a single block so that the search does not find them twice. A missing member has no
        // page and leads to the list of missing members.
        if (with_members) {
            for (size_t m = 0; m < in.cb.members.size(); ++m) {
                const member_view& v = in.view.members[m];
                put_row(iw, 2, v.name, v.title, -1, safe_href(in.cb.members[m].page), v.file);
            }
            for (const std::string& name : in.view.missing) put_row(iw, 3, name, "", -1, "missing.html", "");
        }
        pw.EndArray();
        iw.EndArray();
    }
    // The object's two members in the order of their names.
    return json_for_html("{\"items\":" + items + ",\"programs\":" + programs + "}");
}

}  // namespace

// Gives other sources the frame that is otherwise private here. As for page_head, the title must
// be escaped already, and the page must end with site_page_tail.
std::string site_page_head(const std::string& title, const char* page_class) { return page_head(title, page_class); }
std::string site_page_tail() { return page_tail(); }

// Returns false and leaves out untouched when the line has no page, which open_line_link relies
// on. Otherwise it appends the link alone, without quotes or tags.
bool append_line_href(std::string& out, const code_base& cb, size_t program, const fact_line& at) {
    // As line_href makes it: the page of the line's file, "#L" and the line.
    const std::vector<int>& files = cb.facts[program].text_files;
    if (at.file < 0 || static_cast<size_t>(at.file) >= files.size() || at.line <= 0) return false;
    const size_t start = out.size();
    out += cb.text_files[static_cast<size_t>(files[static_cast<size_t>(at.file)])].page;
    out += "#L";
    append_number(out, static_cast<size_t>(at.line));
    // Only the part appended here is checked, as out already holds the page before it. A link that
    // does not pass is replaced by "#", and the result is still true, so the caller keeps a
    // well-formed link element.
    if (!is_safe_href(std::string_view(out).substr(start))) {
        out.resize(start);
        out += '#';
    }
    return true;
}

// Puts the sections of the page together in a fixed order. Sections that depend on the faithful
// reading leave themselves out when there is none, so they are called without a test here.
std::string program_page(const site_input& in, size_t program) {
    const program_view& p = in.view.programs[program];
    const std::string title = text(p.title);
    std::string out = page_head(title, "program-page");
    out += "<h1>";
    out += title;
    out += "</h1>\n<dl class=\"facts\"><dt>Source</dt><dd>";
    append_escaped(out, p.source);
    out += "</dd><dt>Dialect</dt><dd>";
    append_escaped(out, p.dialect);
    out += "</dd><dt>Counts</dt><dd>parts list ";
    // The three counts are, in this order, the lines of the parts list, of the module tree and of
    // the unused chapter.
    append_number(out, static_cast<size_t>(p.counts[0]));
    out += " lines, module tree ";
    append_number(out, static_cast<size_t>(p.counts[1]));
    out += " lines, unused ";
    append_number(out, static_cast<size_t>(p.counts[2]));
    out += " lines</dd></dl>\n";
    put_document_link(out, in, program);
    // A program that could not be read still gets its page, with the reason, and the sections
    // below then show whatever little the view holds.
    if (p.status == read_status::unreadable) out += "<p class=\"error\">Skipped: " + text(p.error) + "</p>\n";
    // The name of the full table is the sign that the scan stopped early. The note comes before
    // the sections, as what they show is then incomplete.
    if (!p.table_overflow.empty())
        out += "<p class=\"error\">The scan stopped: the " + escape_html(p.table_overflow) +
               " table is full. What follows is what was read up to there.</p>\n";
    put_program_place(out, in, program);
    put_parts(out, in, program);
    put_data_sections(out, p);
    // Made once and shared by the table, the trees and the picture, which all look up names. It
    // holds views into p, which lives in in.view and so outlasts it.
    const procedure_names procs(p);
    put_procedures(out, in, program, procs);
    out += "<h2 id=\"tree\">Module tree</h2>\n<p><button type=\"button\" id=\"expand-all\">Expand all</button> "
           "<button type=\"button\" id=\"collapse-all\">Collapse all</button></p>\n";
    if (p.tree.empty()) out += "<p class=\"none\">No PROCEDURE DIVISION.</p>\n";
    else put_tree_html(out, in, p, p.tree, in.cb.facts[program].tree_calls, in.cb.facts[program].tree_links, procs);
    put_tree_picture(out, in, program, procs);
    put_unused(out, in, program, procs);
    put_calls(out, in, program);
    put_beyond(out, in, program);
    put_call_statements(out, in, program);
    put_diagnostics(out, in, program);
    // impact is optional; without it the page ends here. The title is passed unescaped, unlike the
    // one given to page_head. The start is given as a program here, and as other on the pages of
    // members, tables and files.
    if (in.impact) put_impact_html(out, in.cb, in.view, p.title, impact_start::program, in.impact->of_program(program));
    out += page_tail();
    return out;
}

// Where a member's user has its COPY: the source, or the member via.
fact_line user_line(const code_base& cb, const member_user& u) {
    // An empty via means that the COPY stands in the program's own source, file 0. Otherwise via
    // is looked up among the program's files to get its number. If it is not there the number is
    // -1, for which append_line_href makes no link, and the page shows the line as plain text.
    const std::vector<std::string>& files = cb.programs[static_cast<size_t>(u.program)].faithful.files;
    int file = 0;
    if (!u.via.empty()) {
        const auto at = std::find(files.begin(), files.end(), u.via);
        file = at == files.end() ? -1 : static_cast<int>(at - files.begin());
    }
    return fact_line{file, u.line};
}

std::string member_page(const site_input& in, size_t member) {
    const member_use& m = in.cb.members[member];
    const member_view& v = in.view.members[member];
    const std::string name = text(v.name);
    std::string out = page_head(name, "member-page");
    out += "<h1>Copy member ";
    out += name;
    out += "</h1>\n<dl class=\"facts\"><dt>File</dt><dd>";
    append_escaped(out, v.file);
    out += "</dd><dt>Title</dt><dd>";
    append_escaped(out, v.title);
    out += "</dd></dl>\n<h2>Copied by ";
    append_number(out, m.programs.size());
    out += " programs</h2>\n<ul class=\"plain\">";
    for (int k : m.programs) {
        out += "<li>";
        put_program_link(out, in, k);
        out += "</li>";
    }
    out += "</ul>\n";
    if (!m.users.empty()) {
        out += "<h2>Where it is copied</h2>\n<ul class=\"plain users\">";
        // Goes by index because v.via, the text to show, runs parallel to m.users. The raw u.via
        // decides whether there is something to show and is also what user_line looks up.
        for (size_t k = 0; k < m.users.size(); ++k) {
            const member_user& u = m.users[k];
            out += "<li data-depth=\"";
            append_number(out, static_cast<size_t>(u.depth));
            out += "\">";
            put_program_link(out, in, u.program);
            out += ", ";
            if (!u.via.empty()) {
                out += "through ";
                append_escaped(out, v.via[k]);
                out += ' ';
            }
            const bool linked = open_line_link(out, in, static_cast<size_t>(u.program), user_line(in.cb, u));
            out += "line ";
            append_number(out, static_cast<size_t>(u.line));
            close_line_link(out, linked);
            if (u.depth > 1) {
                out += " (depth ";
                append_number(out, static_cast<size_t>(u.depth));
                out += ')';
            }
            out += "</li>";
        }
        out += "</ul>\n";
    }
    if (in.impact) put_impact_html(out, in.cb, in.view, v.name, impact_start::other, in.impact->of_member(member, false));
    out += page_tail();
    return out;
}

std::string sql_table_page(const site_input& in, size_t table) {
    const sql_table_use& t = in.cb.sql_tables[table];
    // Escaped once for both the title and the heading. The impact section further down takes the
    // name from the view again, because it must get it unescaped.
    const std::string name = text(in.view.sql_tables[table]);
    std::string out = page_head(name, "table-page");
    out += "<h1>SQL table " + name + "</h1>\n<h2>Named by " + number(t.users.size()) +
           " programs</h2>\n<table class=\"sortable\"><thead><tr><th data-type=\"text\">Program</th>"
           "<th data-type=\"text\">Statements</th></tr></thead><tbody>\n";
    for (const sql_table_user& u : t.users) {
        out += "<tr><td>";
        put_program_link(out, in, u.program);
        out += "</td><td>";
        put_joined(out, u.kinds);
        out += "</td></tr>\n";
    }
    out += "</tbody></table>\n";
    if (in.impact) put_impact_html(out, in.cb, in.view, in.view.sql_tables[table], impact_start::other, in.impact->of_table(table));
    out += page_tail();
    return out;
}

std::string file_page(const site_input& in, size_t file) {
    const file_use& d = in.cb.files[file];
    const std::string name = text(in.view.files[file]);
    std::string out = page_head(name, "file-page");
    out += "<h1>File " + name + "</h1>\n<dl class=\"facts\"><dt>ASSIGN</dt><dd>" +
           (d.literal ? "a literal" : "a name") + "</dd></dl>\n<h2>Selected by " + number(d.users.size()) +
           " programs</h2>\n<table class=\"sortable\"><thead><tr><th data-type=\"text\">Program</th>"
           "<th data-type=\"text\">SELECT</th><th data-type=\"text\">OPEN</th>" + io_heads +
           "</tr></thead><tbody>\n";
    // Goes by index because the SELECT names to show are in file_selects, parallel to the users of
    // this file. A program that selects the file under two names can have two rows.
    for (size_t k = 0; k < d.users.size(); ++k) {
        const file_user& u = d.users[k];
        out += "<tr><td>";
        put_program_link(out, in, u.program);
        out += "</td><td>";
        append_escaped(out, in.view.file_selects[file][k]);
        out += "</td><td>";
        put_joined(out, u.modes);
        out += "</td>";
        put_io_cells(out, u);
        out += "</tr>\n";
    }
    out += "</tbody></table>\n";
    if (in.impact) put_impact_html(out, in.cb, in.view, in.view.files[file], impact_start::other, in.impact->of_file(file));
    out += page_tail();
    return out;
}

std::string tables_files_page(const site_input& in) {
    std::string out = page_head(page_kind::tables_files);
    out += "<h1>SQL tables</h1>\n";
    if (in.cb.sql_tables.empty()) out += "<p class=\"none\">No program names an SQL table.</p>\n";
    else {
        // The id given to the filter box and the id of the table must be the same. The file list
        // below follows the same pattern with its own id.
        out += filter_box("sql-tables", "tables") +
               "<table class=\"sortable\" id=\"sql-tables\"><thead><tr><th data-type=\"text\">Table</th><th data-type=\"num\">"
               "Programs</th></tr></thead><tbody>\n";
        for (size_t k = 0; k < in.cb.sql_tables.size(); ++k) {
            out += "<tr><td>";
            put_table_link(out, in, static_cast<int>(k));
            out += "</td><td>";
            append_number(out, in.cb.sql_tables[k].users.size());
            out += "</td></tr>\n";
        }
        out += "</tbody></table>\n";
    }
    out += "<h1>Files</h1>\n";
    if (in.cb.files.empty()) out += "<p class=\"none\">No program selects a file.</p>\n";
    else {
        out += filter_box("files", "files") +
               "<table class=\"sortable\" id=\"files\"><thead><tr><th data-type=\"text\">ASSIGN</th><th data-type=\"num\">"
               "Programs</th></tr></thead><tbody>\n";
        for (size_t k = 0; k < in.cb.files.size(); ++k) {
            out += "<tr><td>";
            put_file_link(out, in, static_cast<int>(k));
            out += "</td><td>";
            append_number(out, in.cb.files[k].users.size());
            out += "</td></tr>\n";
        }
        out += "</tbody></table>\n";
    }
    out += page_tail();
    return out;
}

std::string index_page(const site_input& in) {
    const map_summary& s = in.cb.summary;
    std::string out = page_head(page_kind::index);
    out += "<h1>Programs of the code base</h1>\n<ul class=\"summary\">\n";
    // The totals come ready from the summary and are not counted here. Those for stopped programs
    // and ambiguous calls are shown only when they are above zero; the others are shown even as 0.
    out += "<li><b>" + number(s.programs_read) + "</b> programs read, <b>" + number(s.skipped) +
           "</b> skipped";
    if (s.stopped > 0) out += ", <b>" + number(s.stopped) + "</b> stopped on a full table";
    out += "</li>\n<li><b>" + number(s.sections) + "</b> sections</li>\n<li><b>" + number(s.members_used) +
           "</b> copy members used, <a href=\"missing.html\"><b>" + number(s.members_missing) +
           "</b> missing</a></li>\n<li><a href=\"call-graph.html\"><b>" + number(s.unresolved_calls) +
           "</b> unresolved CALL targets</a></li>\n";
    if (s.ambiguous_calls > 0)
        out += "<li><a href=\"call-graph.html\"><b>" + number(s.ambiguous_calls) + "</b> ambiguous CALL targets</a></li>\n";
    out += "<li><a href=\"call-graph.html\"><b>" + number(s.dynamic_resolved) + "</b> dynamic CALLs resolved, <b>" +
           number(s.dynamic_unresolved) + "</b> unresolved</a></li>\n<li><a href=\"call-graph.html\"><b>" +
           number(s.cics_links) + "</b> CICS LINKs, <b>" + number(s.cics_xctls) +
           "</b> XCTLs</a></li>\n<li><a href=\"tables-files.html\"><b>" + number(s.sql_tables) +
           "</b> SQL tables, <b>" + number(s.files) + "</b> files</a></li>\n";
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
           "<th data-type=\"num\">Missing</th><th data-type=\"num\">Tables</th><th data-type=\"num\">Files</th></tr></thead>\n<tbody></tbody>\n</table>\n";
    // The rows are arrays without field names, so the order of the values in put_row is an
    // agreement with the script that reads them, and a change must be made on both sides.
    std::string rows;
    {
        json_text t(rows);
        json_writer& w = t.writer();
        w.StartArray();
        // Unreadable programs are listed too, with their status and error, but with an empty
        // string in place of the page, so that they are not linked.
        for (size_t i = 0; i < in.cb.programs.size(); ++i) {
            const program_view& p = in.view.programs[i];
            const program_facts& f = in.cb.facts[i];
            put_row(w, p.title, p.status == read_status::unreadable ? std::string() : safe_href(in.cb.pages[i]),
                    p.source, p.parts.size(), in.cb.section_counts[i], f.unused_sections, in.cb.callers[i].size(),
                    f.calls.size(), f.missing_parts, status_name(p.status), p.error, f.table_count, f.file_count);
        }
        w.EndArray();
    }
    // json_for_html is needed because the names come from the sources, and a closing script tag
    // inside one would otherwise end the element in the middle of the data.
    out += "<script type=\"application/json\" id=\"programs-data\">" + json_for_html(rows) + "</script>\n";
    out += "<noscript><p>The table of programs needs the page's script; map.json holds the same.</p></noscript>\n";
    out += page_tail();
    return out;
}

std::string members_page(const site_input& in) {
    std::string out = page_head(page_kind::members);
    out += "<h1>Copy members</h1>\n" + filter_box("members", "members") + "<table class=\"sortable\" id=\"members\"><thead><tr><th data-type=\"text\">Member</th>"
           "<th data-type=\"text\">Title</th><th data-type=\"text\">File</th><th data-type=\"num\">Programs</th>"
           "</tr></thead><tbody>\n";
    // cb.members gives the page and the programs, the view gives the texts; both lists must have
    // the same order.
    for (size_t k = 0; k < in.cb.members.size(); ++k) {
        const member_view& v = in.view.members[k];
        out += "<tr><td>";
        put_link(out, in.cb.members[k].page, v.name);
        out += "</td><td>";
        append_escaped(out, v.title);
        out += "</td><td>";
        append_escaped(out, v.file);
        out += "</td><td>";
        append_number(out, in.cb.members[k].programs.size());
        out += "</td></tr>\n";
    }
    out += "</tbody></table>\n";
    out += page_tail();
    return out;
}

std::string missing_page(const site_input& in) {
    std::string out = page_head(page_kind::missing);
    out += "<h1>Missing copy members</h1>\n";
    if (in.cb.missing.empty()) out += "<p class=\"none\">Every copy member was found.</p>\n";
    else {
        out += filter_box("missing-members", "missing members") +
               "<table class=\"sortable\" id=\"missing-members\"><thead><tr><th data-type=\"text\">Member</th><th data-type=\"num\">"
               "Programs</th><th data-type=\"text\">Needed by</th></tr></thead><tbody>\n";
        // A missing member has no page to link to, so its name is a span, and the programs that
        // need it are linked in the last column instead.
        for (size_t k = 0; k < in.cb.missing.size(); ++k) {
            const member_use& m = in.cb.missing[k];
            out += "<tr><td><span class=\"member missing\">";
            append_escaped(out, in.view.missing[k]);
            out += "</span></td><td>";
            append_number(out, m.programs.size());
            out += "</td><td>";
            for (size_t j = 0; j < m.programs.size(); ++j) {
                if (j > 0) out += ", ";
                put_program_link(out, in, m.programs[j]);
            }
            out += "</td></tr>\n";
        }
        out += "</tbody></table>\n";
    }
    out += page_tail();
    return out;
}

namespace {

// The legend in call_graph_page describes these styles in words, so the two must be changed
// together. There is no default label; a kind without a case of its own ends in the plain style of
// a static call.
edge_style edge_style_of(call_kind kind) {
    switch (kind) {
    case call_kind::dynamic: return edge_style::dashed;
    case call_kind::cics_link: return edge_style::blue;
    case call_kind::cics_xctl: return edge_style::green;
    case call_kind::unresolved_dynamic: return edge_style::dotted_red;
    case call_kind::static_call: break;
    }
    return edge_style::plain;
}

}  // namespace

std::string call_graph_page(const site_input& in) {
    const code_base& cb = in.cb;
    std::string out = page_head(page_kind::call_graph);
    out += "<h1>CALL graph</h1>\n";
    // The box number of each program, or -1 while it has none. Boxes are made when a call first
    // mentions a program, so programs without any call do not crowd the picture.
    std::vector<int> node_of(cb.programs.size(), -1);
    std::vector<graph_node> nodes;
    std::vector<graph_edge> edges;
    std::map<std::string, int> unresolved, ambiguous;  // target: its node
    // Returns the program's box and makes it at first use. The number is taken before the push, so
    // it is the index of the new node.
    auto program_node = [&](int k) {
        if (node_of[k] < 0) {
            node_of[k] = static_cast<int>(nodes.size());
            nodes.push_back({in.view.programs[k].name, safe_href(cb.pages[k]), box_style::plain, program_tip(in, k)});
        }
        return node_of[k];
    };
    for (size_t k = 0; k < cb.calls.size(); ++k) {
        const call_link& l = cb.calls[k];
        int from = program_node(l.from);
        int to;
        if (l.to >= 0) {
            to = program_node(l.to);
        } else if (l.how == resolution::ambiguous) {
            // One box for the target, with an arrow from it to each program
            // it may name.
            auto at = ambiguous.find(l.target);
            if (at == ambiguous.end()) {
                // The number stored is the size before the push, which is the new node's index.
                // The arrows to the candidates are added only here, when the box is made, so ten
                // calls of one ambiguous name do not draw them ten times.
                at = ambiguous.emplace(l.target, static_cast<int>(nodes.size())).first;
                nodes.push_back({in.view.call_targets[k] + " (ambiguous)", "", box_style::plain, ambiguous_tip});
                for (int c : l.candidates) edges.push_back({at->second, program_node(c)});
            }
            to = at->second;
        } else {
            // An identifier whose names are not known has a box of its own.
            const bool dynamic = l.kind == call_kind::unresolved_dynamic;
            // The NUL character in front keeps an identifier apart from a literal target of the
            // same spelling, so each gets its own box. It is built with a count and a character
            // because the literal "\0" would be taken as an empty string.
            const std::string key = dynamic ? std::string(1, '\0') + l.target : l.target;
            auto at = unresolved.find(key);
            if (at == unresolved.end()) {
                at = unresolved.emplace(key, static_cast<int>(nodes.size())).first;
                nodes.push_back({in.view.call_targets[k] + (dynamic ? " (identifier)" : ""), "", box_style::missing,
                                 dynamic ? "an identifier whose names are not known" : unresolved_tip});
            }
            to = at->second;
        }
        // One arrow for each entry of cb.calls, so a CALL and a CICS LINK between the same two
        // programs appear as two arrows of different styles.
        edges.push_back({from, to, edge_style_of(l.kind)});
    }
    if (nodes.empty()) {
        out += "<p class=\"none\">No program of the code base has a CALL statement.</p>\n";
    } else if (nodes.size() > graph_node_max || in.drawer == nullptr) {
        out += "<p class=\"note\">The graph has " + number(nodes.size()) +
               " programs and targets, too many for one readable picture: each program's page shows its "
               "neighbourhood.</p>\n";
    } else {
        std::string svg = in.drawer->svg(nodes, edges, "LR");
        // An empty result leaves out the picture's frame. The table below is written from the same
        // calls in each case, so nothing is lost with the picture.
        if (!svg.empty()) out += "<div class=\"picture\">" + svg + "</div>\n";
        out += "<p class=\"legend\">Arrows: solid, a CALL of a literal; dashed, a name an identifier may hold; "
               "bold blue, CICS LINK; bold green, CICS XCTL; dotted red, an identifier whose names are not known "
               "(the box names the identifier). Dashed red boxes: targets that are no program of the code base.";
        if (!ambiguous.empty()) out += " Boxes marked (ambiguous): targets that several programs match, with an arrow to each.";
        out += "</p>\n";
    }
    out += filter_box("calls", "CALLs") + "<table class=\"sortable\" id=\"calls\"><thead><tr><th data-type=\"text\">Caller</th><th data-type=\"text\">"
           "Target</th><th data-type=\"text\">Kind</th><th data-type=\"text\">Identifier</th><th data-type=\"text\">Resolved by</th><th data-type=\"text\">Program</th></tr></thead><tbody>\n";
    // One row for each call, in the order of cb.calls, with the texts read from the view by the
    // same index. The last column has a link, the candidates or a dash, after the same three cases
    // as the boxes above.
    for (size_t k = 0; k < cb.calls.size(); ++k) {
        const call_link& l = cb.calls[k];
        out += "<tr><td>";
        put_program_link(out, in, l.from);
        out += "</td><td>";
        append_escaped(out, in.view.call_targets[k]);
        out += "</td><td>";
        out += call_kind_name(l.kind);
        out += "</td><td>";
        append_escaped(out, in.view.call_identifiers[k]);
        out += "</td><td>";
        out += resolution_name(l.how);
        out += "</td><td>";
        if (l.to >= 0) {
            put_program_link(out, in, l.to);
        } else if (l.how == resolution::ambiguous) {
            out += "ambiguous: ";
            put_candidate_links(out, in, l);
        } else {
            out += "&mdash;";
        }
        out += "</td></tr>\n";
    }
    out += "</tbody></table>\n";
    out += page_tail();
    return out;
}

// The number of program blocks, rounded up, plus one for the members. No programs give 1, exactly
// search_block programs give 2, and one more program gives 3.
size_t search_block_count(const code_base& cb) { return (cb.programs.size() + search_block - 1) / search_block + 1; }

// The last block number holds the members and no programs; the ones before it hold search_block
// programs each, except that the last of these may hold fewer. Each block can be made without the
// others, since its program indexes count from its own start.
std::string search_block_data(const site_input& in, size_t block) {
    const size_t program_blocks = search_block_count(in.cb) - 1;
    if (block >= program_blocks) return search_data(in, 0, 0, true);
    return search_data(in, block * search_block, (block + 1) * search_block, false);
}

// Hands the page out in pieces, so that it can be written without being held whole. Some pieces
// are temporaries, so put must use or copy the bytes before it returns. The blocks are written as
// they are and must come from search_block_data, which has already made them fit for a script
// element.
void put_search_page(const std::vector<std::string>& blocks, const std::function<void(std::string_view)>& put) {
    put(page_head(page_kind::search));
    put("<h1>Search</h1>\n<p><input id=\"search\" type=\"search\" placeholder=\"Program, section or member "
        "name, or words of a description\" autocomplete=\"off\"> <span id=\"found\"></span></p>\n"
        "<ul id=\"results\" class=\"plain\"></ul>\n");
    for (const std::string& block : blocks) {
        put("<script type=\"application/json\" class=\"search-data\">");
        put(block);
        put("</script>\n");
    }
    put(page_tail());
}

std::string search_page(const std::vector<std::string>& blocks) {
    // Made at its size: grown by doubling, the page's old and new room
    // would be held at once.
    size_t size = 4096;
    // The tags around a block take 62 characters, 52 to open and 10 to close with the line break,
    // so 64 covers them. The 4096 above is room for the head, the search box and the tail.
    for (const std::string& block : blocks) size += block.size() + 64;
    std::string out;
    out.reserve(size);
    put_search_page(blocks, [&](std::string_view piece) { out += piece; });
    return out;
}

// The overload used in the table of pages. It makes all the blocks in order and holds them
// together with the page, while a caller with its own blocks can use put_search_page and avoid
// that.
std::string search_page(const site_input& in) {
    std::vector<std::string> blocks;
    for (size_t b = 0; b < search_block_count(in.cb); ++b) blocks.push_back(search_block_data(in, b));
    return search_page(blocks);
}

}  // namespace vmap
