#include "map/html.h"

namespace vmap {

std::string escape_html(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string safe_href(const std::string& page) {
    if (page.empty() || page[0] == '.' || page[0] == '#') return "#";
    for (char c : page) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                     c == '#';
        if (!plain) return "#";
    }
    if (page.find("..") != std::string::npos) return "#";
    return page;
}

}  // namespace vmap
