// vantrel's document as a page: the text of the bytes, what stands in hex,
// the escaping, and the page around it.
#include <gtest/gtest.h>

#include <string>

#include "map/document_page.h"
#include "map/html.h"

namespace {

// Checks how the bytes of a document become page text, then the page around that text and the file
// name it gets. The first test compares append_document_text with text written out by hand; the
// page test builds its expected body with that same function, so it leans on the first for the
// conversion. Bytes that cannot be shown are expected as a braced run of hex, which raw() spells
// out. One converter serves all rows of a test, so an unfinished lead byte in one row must not
// reach the next.
const char raw_open[] = "<span class=\"raw\">{";
const char raw_close[] = "}</span>";
std::string raw(const char* hex) { return std::string(raw_open) + hex + raw_close; }

TEST(document_text, shows_text_and_keeps_every_other_byte_in_hex) {
    vmap::cp932_converter c;
    const struct {
        const char* what;
        std::string bytes;
        std::string text;
        // The value append_document_text must return: true once at least one byte went to hex. CR
        // LF is text and becomes one line feed, but either of the two alone goes to hex, so A CR
        // CR LF B gives A, {0d}, a line feed, B. Neighbouring bytes share one span, as FD FE FF
        // gives {fdfeff}.
        bool any_raw;
    } cases[] = {
        {"ASCII with CR LF line ends", "TITLE A.CBL\r\n  LINE\ttab\r\n", "TITLE A.CBL\n  LINE\ttab\n", false},
        {"double-byte text", "\x93\xBE\x88\xD3\x90\xE6\r\n", "\xE5\xBE\x97\xE6\x84\x8F\xE5\x85\x88\n", false},  // 得意先
        {"a trail byte 0x5C", "\x83\x5C", "\xE3\x82\xBD", false},  // ソ
        {"half-width katakana", "\xB1\xB2", "\xEF\xBD\xB1\xEF\xBD\xB2", false},
        {"a lone lead byte at the end", "AB\x81", "AB" + raw("81"), true},
        {"a lead byte before the line end", "A\x81\r\nB", "A" + raw("81") + "\nB", true},
        {"a pair that does not convert", "\x81\x7F" "A", raw("817f") + "A", true},
        {"a lead byte before a markup character", "\x81<", raw("81") + "&lt;", true},
        {"bytes that never convert", "\x80 \xA0 \xFD\xFE\xFF", raw("80") + " " + raw("a0") + " " + raw("fdfeff"), true},
        {"HTML specials", "<script>alert('x') & \"y\"</script>",
         "&lt;script&gt;alert(&#39;x&#39;) &amp; &quot;y&quot;&lt;/script&gt;", false},
        {"a lone CR", "A\rB", "A" + raw("0d") + "B", true},
        {"a CR before the line end", "A\r\r\nB", "A" + raw("0d") + "\nB", true},
        {"a line feed without CR", "A\nB", "A" + raw("0a") + "B", true},
        {"a form feed", "\x0C" "PAGE\r\n", raw("0c") + "PAGE\n", true},
        {"a zero byte and DEL", std::string("A\0\x7F" "B", 4), "A" + raw("007f") + "B", true},
        {"nothing", "", "", false},
    };
    for (const auto& k : cases) {
        // Starts non-empty, with a character that would be escaped, to show that the function
        // appends and leaves alone what the caller already put there.
        std::string out = "<";
        EXPECT_EQ(vmap::append_document_text(out, k.bytes, c), k.any_raw) << k.what;
        EXPECT_EQ(out, "<" + k.text) << k.what;
    }
}

TEST(document_page, the_page_around_the_text) {
    vmap::cp932_converter c;
    // Holds each kind of character that escaping must change, and 0x81 before a full stop, which
    // is no CP932 pair.
    const std::string hostile = "src/<script>alert(\"&\")</script>'\x81.CBL";
    const std::string doc = "TITLE\r\n\x93\xBE\r\n";
    const struct {
        const char* what;
        std::string source;
        size_t size;
        std::string bytes;
        bool cut;
        bool legend;
    } cases[] = {
        {"whole", "src/PROG.CBL", doc.size(), doc, false, false},
        {"cut", "src/PROG.CBL", 5000, doc, true, false},
        {"bytes in hex", "src/PROG.CBL", 3, "A\x80\r\n", false, true},
        {"a hostile name", hostile, doc.size(), doc, false, false},
    };
    for (const auto& k : cases) {
        const std::string page = vmap::document_page(k.bytes, k.size, k.source, c);
        // The name is made readable first and escaped second; the other way round, whatever
        // readable adds would go out unescaped.
        const std::string title = "The document of " + vmap::escape_html(vmap::readable(c, k.source));
        EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u) << k.what;
        EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"assets/map.css\">"), std::string::npos) << k.what;
        EXPECT_NE(page.find("<nav><a href=\"index.html\">"), std::string::npos) << k.what;
        EXPECT_NE(page.find("<title>" + title + " - vantrel-map</title>"), std::string::npos) << k.what;
        EXPECT_NE(page.find("<h1>" + title + "</h1>"), std::string::npos) << k.what;
        std::string text;
        vmap::append_document_text(text, k.bytes, c);
        EXPECT_NE(page.find("<pre class=\"document\">\n" + text + "</pre>\n"), std::string::npos) << k.what;
        // Comparing the result of the search with k.cut checks both ways: the notice must be there
        // for 5000 bytes with 11 kept, and absent from the other rows.
        EXPECT_EQ(page.find("vantrel's document has 5000 bytes, more than the map keeps: this page shows the first " +
                            std::to_string(k.bytes.size()) + ".") != std::string::npos,
                  k.cut)
            << k.what;
        EXPECT_EQ(page.find("<p class=\"legend\">In braces, in hex") != std::string::npos, k.legend) << k.what;
        EXPECT_EQ(page.find("<script>alert"), std::string::npos) << k.what;
        EXPECT_EQ(page.find("alert(\""), std::string::npos) << k.what;
        // The size test comes first because size() - 8 is unsigned and would wrap on a shorter
        // page.
        EXPECT_TRUE(page.size() > 7 && page.compare(page.size() - 8, 8, "</html>\n") == 0) << k.what;
    }
    // The name's bytes that do not convert are in the readable form's hex.
    EXPECT_NE(vmap::document_page(doc, doc.size(), hostile, c).find(vmap::hex_bytes(hostile)), std::string::npos);
}

TEST(document_page, file_names) {
    // Shared by the four calls below, so each name is chosen against those given before it.
    vmap::taken_names taken;
    const std::string a = vmap::document_page_name("one/PROG.CBL", taken);
    const std::string b = vmap::document_page_name("two/PROG.CBL", taken);
    const std::string again = vmap::document_page_name("one/PROG.CBL", taken);
    const std::string hostile = vmap::document_page_name("../<x>/\x93\xBE.CBL", taken);
    for (const std::string& name : {a, b, again, hostile}) {
        EXPECT_EQ(name.rfind("doc-", 0), 0u) << name;
        EXPECT_EQ(vmap::safe_href(name), name) << name;
    }
    EXPECT_EQ(a.rfind("doc-prog-", 0), 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(a, again);  // a clash adds a number
    vmap::taken_names fresh;
    EXPECT_EQ(vmap::document_page_name("one/PROG.CBL", fresh), a);  // the same source, the same name
}

}  // namespace
