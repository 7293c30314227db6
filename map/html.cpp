#include "map/html.h"

namespace vmap {

void append_escaped(std::string& out, std::string_view text) {
    // The runs between the five characters are copied whole.
    size_t from = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char* entity;
        switch (text[at]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&#39;"; break;
        default: continue;
        }
        out.append(text, from, at - from);
        out += entity;
        from = at + 1;
    }
    out.append(text, from, std::string_view::npos);
}

std::string escape_html(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    append_escaped(out, text);
    return out;
}

std::string safe_href(const std::string& page) {
    if (page.empty() || page[0] == '.' || page == "#") return "#";
    if (page[0] == '#' && page.find('#', 1) != std::string::npos) return "#";  // a fragment of the page itself
    const size_t hash = page.find('#');
    for (size_t k = 0; k < page.size(); ++k) {
        const char c = page[k];
        // A fragment names an id of the page, which may hold capitals ("L12").
        bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                     c == '#' || (k > hash && c >= 'A' && c <= 'Z');
        if (!plain) return "#";
    }
    if (page.find("..") != std::string::npos) return "#";
    return page;
}

}  // namespace vmap
