// The map's text routines: CP932 conversion, HTML escaping, page names.
#include <gtest/gtest.h>

#include <set>

#include "map/code_base.h"
#include "map/console.h"
#include "map/cp932.h"
#include "map/html.h"

namespace {

// Names on the console: control characters as C escapes, a backslash
// doubled only beside them; everything else as it is.
TEST(console_text, control_characters_escaped) {
    const std::pair<std::string, std::string> rows[] = {
        {"SRC/MAIN.CBL", "SRC/MAIN.CBL"},
        {"A\\B.CBL", "A\\B.CBL"},                         // no control character: as it is
        {"A\nB", "A\\nB"},
        {"A\tB\rC", "A\\tB\\rC"},
        {"\x1b[31mRED", "\\x1b[31mRED"},
        {std::string("A\0B", 3), "A\\x00B"},
        {"X\x7f", "X\\x7f"},
        {"C1 \xc2\x9b" "2J", "C1 \\xc2\\x9b2J"},            // CSI as UTF-8
        {"\xc2\xa0 \xe5\xa3\xb2", "\xc2\xa0 \xe5\xa3\xb2"},  // no-break space and a kanji stay
        {"A\\B\n", "A\\\\B\\n"},                        // beside an escape, doubled
    };
    for (const auto& [name, shown] : rows) EXPECT_EQ(vmap::console_text(name), shown) << vmap::hex_bytes(name);
}

TEST(cp932_conversion, converts_or_keeps_the_bytes) {
    struct row {
        std::string bytes;
        std::string text;
        bool exact;
    };
    const row rows[] = {
        {"MAIN-PROC", "MAIN-PROC", true},
        {"\x94\x84\x8F\xE3", "売上", true},                  // double-byte
        {"\xB1\xB2", "ｱｲ", true},                              // half-width katakana
        {"A\x5C" "B", "A\\B", true},                           // 0x5C is the backslash
        {"\x81", "\xEF\xBF\xBD", false},                        // a lead byte at the end
        {"X\xFF" "Y", "X\xEF\xBF\xBDY", false},                  // a byte CP932 does not have
        {std::string("A\0B", 3), "A?B", false},                // a zero byte
    };
    vmap::cp932_converter c;
    for (const row& r : rows) {
        vmap::utf8_text t = c.convert(r.bytes);
        EXPECT_EQ(t.text, r.text) << vmap::hex_bytes(r.bytes);
        EXPECT_EQ(t.exact, r.exact) << vmap::hex_bytes(r.bytes);
    }
    EXPECT_EQ(vmap::readable(c, "X\xFF"), "X\xEF\xBF\xBD {58ff}");
    // The ASCII fast path gives what iconv gives, for every byte below 0x80
    // alone and in a run with the others.
    std::string all;
    for (int b = 0; b < 0x80; ++b) {
        const std::string one(1, static_cast<char>(b));
        all += one;
        EXPECT_EQ(c.convert(one).text, c.convert_by_iconv(one).text) << b;
        EXPECT_EQ(c.convert(one).exact, c.convert_by_iconv(one).exact) << b;
    }
    EXPECT_EQ(c.convert(all).text, c.convert_by_iconv(all).text);
    EXPECT_EQ(c.convert(all).exact, c.convert_by_iconv(all).exact);
    EXPECT_EQ(vmap::readable(c, "\x94\x84"), "売");
}

// The table made from iconv gives what iconv gives: every byte alone, every
// pair of bytes, a lead byte before each byte and at the end, and mixed runs
// where a pair that does not convert gives up one byte and starts again.
TEST(cp932, table_conversion_agrees_with_iconv) {
    vmap::cp932_converter c;
    auto same = [&](const std::string& bytes) {
        const vmap::utf8_text table = c.convert(bytes);
        const vmap::utf8_text reference = c.convert_by_iconv(bytes);
        EXPECT_EQ(table.text, reference.text) << vmap::hex_bytes(bytes);
        EXPECT_EQ(table.exact, reference.exact) << vmap::hex_bytes(bytes);
    };
    for (int a = 0; a < 256; ++a) {
        same(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) same(std::string{static_cast<char>(a), static_cast<char>(b)});
    }
    for (const char* run : {"\x94\x84\x81", "\x81\x81\x81\x40", "\x81\x7F\x40\xA0\xFD\x94\x84",
                            "\xE0\x40\xFC\xFC\x85\x40\xB1", "\x80\xA0\xFE\xFF\x81"})
        same(run);
    std::string mixed;
    unsigned state = 12345;
    for (int k = 0; k < 20000; ++k) {
        state = state * 1103515245u + 12345u;
        mixed += static_cast<char>((state >> 16) & 0xFF);
    }
    same(mixed);
}

// Character by character, convert_character reads the bytes as convert
// does: what does not convert is one byte given up to U+FFFD, and a zero
// byte becomes "?" in convert's text.
TEST(cp932, character_by_character_as_convert) {
    vmap::cp932_converter c;
    auto same = [&](const std::string& bytes) {
        std::string text;
        bool exact = true;
        for (size_t at = 0; at < bytes.size();) {
            const vmap::cp932_converter::character k = c.convert_character(bytes, at);
            if (k.taken == 0) {
                text += "\xEF\xBF\xBD";
                exact = false;
                ++at;
                continue;
            }
            ASSERT_LE(k.size, sizeof k.utf8);
            text.append(k.utf8, k.size);
            at += k.taken;
        }
        for (char& ch : text)
            if (ch == 0) {
                ch = '?';
                exact = false;
            }
        const vmap::utf8_text whole = c.convert(bytes);
        EXPECT_EQ(text, whole.text) << vmap::hex_bytes(bytes);
        EXPECT_EQ(exact, whole.exact) << vmap::hex_bytes(bytes);
    };
    for (int a = 0; a < 256; ++a) {
        same(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) same(std::string{static_cast<char>(a), static_cast<char>(b), '\x81'});
    }
    for (const char* run : {"\x94\x84\x81", "\x81\x81\x81\x40", "\x81\x7F\x40\xA0\xFD\x94\x84", "\x80\xA0\xFE\xFF\x81"})
        same(run);
}

TEST(html_escape, leaves_no_markup) {
    EXPECT_EQ(vmap::escape_html("<script>alert(\"x\")</script>"),
              "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;");
    EXPECT_EQ(vmap::escape_html("a&b 'c' </textarea>"), "a&amp;b &#39;c&#39; &lt;/textarea&gt;");
    EXPECT_EQ(vmap::escape_html("javascript:alert(1)"), "javascript:alert(1)");  // text, never a link target
}

// Every byte alone and between two others: in attribute values the five
// characters with references, in element content the three; any other
// byte is itself.
TEST(html_escape, every_byte) {
    const struct {
        char ch;
        const char *attribute, *text;
    } referenced[] = {{'&', "&amp;", "&amp;"}, {'<', "&lt;", "&lt;"}, {'>', "&gt;", "&gt;"},
                      {'"', "&quot;", "\""}, {'\'', "&#39;", "'"}};
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        std::string attribute = byte, text = byte;
        for (const auto& r : referenced) {
            if (r.ch != byte[0]) continue;
            attribute = r.attribute;
            text = r.text;
        }
        std::string out = "x";
        vmap::append_escaped(out, byte);
        EXPECT_EQ(out, "x" + attribute) << b;
        EXPECT_EQ(vmap::escape_html("a" + byte + "b"), "a" + attribute + "b") << b;
        out = "x";
        vmap::append_escaped_text(out, "a" + byte + "b");
        EXPECT_EQ(out, "xa" + text + "b") << b;
    }
}

// Eight bytes at a time against a byte at a time: every length to three
// words and a bit, each of &, < and > and the bytes beside them (and
// those with the top bit) at every place, alone and with a second one.
TEST(html_escape, text_by_words_is_by_bytes) {
    int escaped = 0;
    for (size_t size = 0; size <= 26; ++size)
        for (char odd : {'&', '<', '>', '%', '\'', ';', '=', '?', '\xA6', '\xBC', '\xBE', '\0'})
            for (size_t at = 0; at < size; ++at)
                for (size_t second : {size, size_t{0}, size - 1, at / 2}) {
                    std::string text(size, 'A');
                    text[at] = odd;
                    if (second < size && second != at) text[second] = '>';
                    std::string by_words = "x", by_bytes = "x";
                    vmap::append_escaped_text(by_words, text);
                    vmap::append_escaped_text_by_bytes(by_bytes, text);
                    EXPECT_EQ(by_words, by_bytes) << size << " " << at << " " << static_cast<int>(odd);
                    escaped += by_bytes.size() > text.size() + 1;
                }
    EXPECT_GT(escaped, 0);
}

TEST(html_links, only_pages_of_the_site) {
    // The target a page gets, returned and appended after text already there.
    auto check = [](const std::string& page, const std::string& expected) {
        EXPECT_EQ(vmap::safe_href(page), expected) << page;
        std::string out = "<a href=\"";
        vmap::append_safe_href(out, page);
        EXPECT_EQ(out, "<a href=\"" + expected) << page;
    };
    for (const char* good : {"prog-main-0123456789.html", "prog-main-0123456789.html#tree", "#proc-12",
                             "src-main-0123456789.html#L12"})
        check(good, good);
    for (const char* bad : {"javascript:alert(1)", "../x.html", "/etc/passwd", "a/b.html", "", "..", "a b.html",
                            "x\".html", "HTTP.html", "#", "##x", "#a#b", "#a b", "#x\"y", "Src.html#L1", "a.html#L:1",
                            "a.html#L1.x", "a.html#L\"", "a.html#L#2", "a.html#<b>"})
        check(bad, "#");
}

TEST(page_names, stay_in_the_folder_and_tell_case_apart) {
    vmap::taken_names taken;
    std::set<std::string> lower;
    const char* names[] = {"../../x", "a/b", "MAIN", "main", "Main", "..", "/", "<script>", "\x94\x84\x8F\xE3", ""};
    for (const char* name : names) {
        std::string page = vmap::page_name("prog-", name, name, taken);
        EXPECT_EQ(page.find('/'), std::string::npos) << page;
        EXPECT_EQ(page.find(".."), std::string::npos) << page;
        EXPECT_EQ(vmap::safe_href(page), page) << page;
        // Distinct even on a file system that ignores case.
        std::string folded = page;
        for (char& ch : folded) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(lower.insert(folded).second) << page;
    }
    // The same key again (two sources of one name) still gets its own file.
    std::string first = vmap::page_name("prog-", "MAIN", "k", taken);
    std::string second = vmap::page_name("prog-", "MAIN", "k", taken);
    EXPECT_NE(first, second);
}

TEST(call_targets, brackets_and_quotes_dropped) {
    EXPECT_EQ(vmap::call_target("['SUB01']"), "SUB01");
    EXPECT_EQ(vmap::call_target("[\"SUB01\"]"), "SUB01");
    EXPECT_EQ(vmap::call_target("[WS-PROG]"), "WS-PROG");
    EXPECT_EQ(vmap::call_target("['LONGNAME-CUT-AT-THE-FIELD-E]"), "LONGNAME-CUT-AT-THE-FIELD-E");
    EXPECT_EQ(vmap::call_target("[]"), "");
}

// Eight bytes at a time against a byte at a time: every length to three
// words and a bit, each odd byte (0, above 0x7F, and those next to them) at
// every place, alone and after another.
TEST(cp932, plain_ascii_by_words_is_by_bytes) {
    int plain = 0;
    for (size_t size = 0; size <= 26; ++size)
        for (char odd : {'\0', '\x01', '\x7F', '\x80', '\x81', '\xFF'})
            for (size_t at = 0; at < size; ++at)
                for (size_t second : {size, size_t{0}, size - 1, at / 2}) {
                    std::string bytes(size, 'A');
                    bytes[at] = odd;
                    if (second < size && second != at) bytes[second] = '\x80';
                    const bool by_bytes = vmap::is_plain_ascii_by_bytes(bytes);
                    EXPECT_EQ(vmap::is_plain_ascii(bytes), by_bytes) << size << " " << at << " " << static_cast<int>(odd);
                    plain += by_bytes;
                }
    EXPECT_GT(plain, 0);
    EXPECT_TRUE(vmap::is_plain_ascii(std::string(40, 'A')));
    EXPECT_TRUE(vmap::is_plain_ascii(""));
}

}  // namespace
