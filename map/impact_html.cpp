/*
 * Writes the section of a page that tells what a change reaches: a heading with the count, then a
 * sortable table with one row and one path for each program. Program indexes in reach pick entries
 * of both cb.pages and view.programs, so all three must come from the same map.
 */
#include "map/impact_html.h"

#include "map/html.h"

namespace vmap {

namespace {

void put_program_cell(std::string& out, const code_base& cb, const code_base_view& view, int program) {
    const size_t k = static_cast<size_t>(program);
    out += "<a href=\"";
    append_safe_href(out, cb.pages[k]);
    out += "\">";
    append_escaped(out, view.programs[k].title);
    out += "</a>";
}

}  // namespace

void put_impact_html(std::string& out, const code_base& cb, const code_base_view& view, const std::string& start,
                     impact_start kind, const std::vector<reached>& reach) {
    // Users of a member, file or table have distance 0 in reach but are one step from it, so 1 is
    // added; a program's callers already start at 1.
    const int step = kind == impact_start::program ? 0 : 1;
    out += "<h2 id=\"impact\">What a change reaches: ";
    append_number(out, reach.size());
    out += reach.size() == 1 ? " program" : " programs";
    out += "</h2>\n";
    // The heading, with its anchor, is written even when nothing is reached; only the table is
    // left out.
    if (reach.empty()) {
        out += "<p class=\"none\">No program.</p>\n";
        return;
    }
    out += "<table class=\"sortable impact\"><thead><tr><th data-type=\"text\">Program</th>"
           "<th data-type=\"text\">Source</th><th data-type=\"num\">Distance</th><th data-type=\"text\">Path</th>"
           "</tr></thead><tbody>\n";
    const reach_paths paths(reach);
    for (const reached& r : reach) {
        out += "<tr><td>";
        put_program_cell(out, cb, view, r.program);
        out += "</td><td>";
        append_escaped(out, view.programs[static_cast<size_t>(r.program)].source);
        out += "</td><td>";
        append_number(out, static_cast<size_t>(r.distance + step));
        out += "</td><td>";
        // The path from the changed thing: each step's edge, then the program it reaches.
        append_escaped(out, start);
        for (const reached* s : paths.to(r)) {
            out += " -[";
            append_escaped(out, s->how);
            out += "]-&gt; ";
            put_program_cell(out, cb, view, s->program);
        }
        out += "</td></tr>\n";
    }
    out += "</tbody></table>\n";
}

}  // namespace vmap
