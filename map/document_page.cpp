#include "map/document_page.h"

#include "map/html.h"
#include "map/site.h"

namespace vmap {

namespace {

// Printable ASCII and the tab: the page shows them as they are (escaped).
bool is_plain_text(unsigned char b) { return (b >= 0x20 && b < 0x7F) || b == '\t'; }

void put_raw(std::string& out, std::string& raw) {
    if (raw.empty()) return;
    out += "<span class=\"raw\">{";
    out += hex_bytes(raw);
    out += "}</span>";
    raw.clear();
}

}  // namespace

std::string document_page_name(const std::string& source, taken_names& taken) {
    return page_name("doc-", base_name(source), source, taken);
}

bool append_document_text(std::string& out, std::string_view bytes, const cp932_converter& c) {
    std::string raw;  // the bytes in hex not yet put
    bool any_raw = false;
    for (size_t at = 0; at < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[at]);
        if (b == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            put_raw(out, raw);
            out += '\n';
            at += 2;
        } else if (is_plain_text(b)) {
            // The run of plain text is escaped in one go.
            size_t end = at + 1;
            while (end < bytes.size() && is_plain_text(static_cast<unsigned char>(bytes[end]))) ++end;
            put_raw(out, raw);
            append_escaped(out, bytes.substr(at, end - at));
            at = end;
        } else {
            const cp932_converter::character k = b < 0x80 ? cp932_converter::character{} : c.convert_character(bytes, at);
            if (k.taken == 0) {
                raw += static_cast<char>(b);
                any_raw = true;
                ++at;
                continue;
            }
            put_raw(out, raw);
            append_escaped(out, std::string_view(k.utf8, k.size));
            at += k.taken;
        }
    }
    put_raw(out, raw);
    return any_raw;
}

std::string document_page(const std::string& document, size_t size, const std::string& source,
                          const cp932_converter& c) {
    const std::string title = "The document of " + escape_html(readable(c, source));
    std::string out = site_page_head(title, "document-page");
    out += "<h1>" + title + "</h1>\n";
    if (size > document.size())
        out += "<p class=\"note\">vantrel's document has " + std::to_string(size) + " bytes, more than the map keeps: " +
               "this page shows the first " + std::to_string(document.size()) + ".</p>\n";
    std::string text;
    text.reserve(document.size() + document.size() / 4);
    const bool any_raw = append_document_text(text, document, c);
    // A line feed right after <pre> is dropped by the parser: this one, so
    // that a document's own first line end stays.
    out += "<pre class=\"document\">\n";
    out += text;
    out += "</pre>\n";
    if (any_raw)
        out += "<p class=\"legend\">In braces, in hex: bytes of the document that are no CP932 text or are "
               "control characters.</p>\n";
    return out + site_page_tail();
}

}  // namespace vmap
