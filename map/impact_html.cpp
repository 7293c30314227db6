#include "map/impact_html.h"

#include "map/html.h"

namespace vmap {

namespace {

std::string program_cell(const code_base& cb, const code_base_view& view, int program) {
    const size_t k = static_cast<size_t>(program);
    return "<a href=\"" + safe_href(cb.pages[k]) + "\">" + escape_html(view.programs[k].title) + "</a>";
}

}  // namespace

std::string impact_html(const code_base& cb, const code_base_view& view, const std::string& start,
                        impact_start kind, const std::vector<reached>& reach) {
    const int step = kind == impact_start::program ? 0 : 1;
    std::string out = "<h2 id=\"impact\">What a change reaches: " + std::to_string(reach.size()) +
                      (reach.size() == 1 ? " program" : " programs") + "</h2>\n";
    if (reach.empty()) return out + "<p class=\"none\">No program.</p>\n";
    out += "<table class=\"sortable impact\"><thead><tr><th data-type=\"text\">Program</th>"
           "<th data-type=\"text\">Source</th><th data-type=\"num\">Distance</th><th data-type=\"text\">Path</th>"
           "</tr></thead><tbody>\n";
    const std::string from = escape_html(start);
    const reach_paths paths(reach);
    for (const reached& r : reach) {
        // The path from the changed thing: each step's edge, then the program it reaches.
        std::string path = from;
        for (const reached* step : paths.to(r))
            path += " -[" + escape_html(step->how) + "]-&gt; " + program_cell(cb, view, step->program);
        out += "<tr><td>" + program_cell(cb, view, r.program) + "</td><td>" +
               escape_html(view.programs[static_cast<size_t>(r.program)].source) + "</td><td>" +
               std::to_string(r.distance + step) + "</td><td>" + path + "</td></tr>\n";
    }
    return out + "</tbody></table>\n";
}

}  // namespace vmap
