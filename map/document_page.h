// vantrel's document of a source as a page of the site: the document's
// text in a <pre>, converted from CP932 to UTF-8 character by character.
// Line ends (CR LF) are the <pre>'s line feeds; every other byte that is
// no text of a page (one that does not convert, alone or with the byte
// after it, and a control byte other than a tab) stands as "{hex}" (two
// lower-case digits a byte, as the names' readable form has them) in a
// <span class="raw">, so that the bytes can be read back from the page.
// The page is made from the document alone: on the thread that read the
// source, as soon as it is read.
#pragma once

#include <string>
#include <string_view>

#include "map/code_base.h"
#include "map/cp932.h"

namespace vmap {

// The page's file for a source: "doc-", the source's base name and a hash
// of its path (page_name; taken as there).
std::string document_page_name(const std::string& source, taken_names& taken);

// The page of the document's bytes (size: how many bytes the document has
// in all; more than the bytes kept, and the page says that it shows the
// first ones).
std::string document_page(const std::string& document, size_t size, const std::string& source,
                          const cp932_converter& c);

// The <pre>'s text of the bytes, escaped, appended to out; true when some
// byte stands in hex.
bool append_document_text(std::string& out, std::string_view bytes, const cp932_converter& c);

}  // namespace vmap
