// HTML text for the site's pages: every text that comes from a source goes
// through escape_html, which leaves no markup, quote or entity of its own.
#pragma once

#include <string>
#include <string_view>

namespace vmap {

// &, <, >, " and ' as character references: safe in element content and
// in quoted attribute values.
std::string escape_html(const std::string& text);
// The same appended to out.
void append_escaped(std::string& out, std::string_view text);
// Only &, < and > as references, appended to out: for element content
// alone (never an attribute), where quotes are text. The text is searched
// eight bytes at a time; the same a byte at a time is the plain form the
// test holds it to.
void append_escaped_text(std::string& out, std::string_view text);
void append_escaped_text_by_bytes(std::string& out, std::string_view text);

// A link target that the site itself made (a page file name: lower-case
// letters, digits, "-", "_" and "."; or none, for a place on the page
// itself; then "#" and an anchor of letters, digits, "-" and "_"), or "#"
// for anything else.
std::string safe_href(const std::string& page);
// The same appended to out.
void append_safe_href(std::string& out, const std::string& page);
// Whether safe_href keeps the target as it is.
bool is_safe_href(std::string_view page);

// n's decimal digits appended to out.
void append_number(std::string& out, size_t n);

}  // namespace vmap
