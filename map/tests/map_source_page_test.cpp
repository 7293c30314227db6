// The page of a source or member on small buffers: the areas, tabs, the
// marking, CP932 at the margin, free format and the links of words.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "map/source_page.h"

namespace {

std::string pre_element(const std::string& bytes, const vmap::source_page_input& in) {
    static const vmap::cp932_converter c;
    std::string out;
    vmap::append_source_rows(out, bytes, in, c);
    return out;
}

// The blocks of rows, without the <pre> element (numbers of one digit).
std::string rows_in_blocks(const std::string& bytes, const vmap::source_page_input& in) {
    const std::string out = pre_element(bytes, in);
    const std::string open = "<pre class=\"src\" style=\"--w:1ch\">", close = "</pre>";
    if (out.compare(0, open.size(), open) != 0 || out.size() < open.size() + close.size() ||
        out.compare(out.size() - close.size(), close.size(), close) != 0)
        return "not a pre element of one-digit numbers: " + out;
    return out.substr(open.size(), out.size() - open.size() - close.size());
}

// The rows of a file of one block, without the block's element.
std::string rows(const std::string& bytes, const vmap::source_page_input& in) {
    const std::string out = rows_in_blocks(bytes, in);
    const std::string open = "<span class=b>", close = "</span>";
    if (out.compare(0, open.size(), open) != 0 || out.size() < open.size() + close.size() ||
        out.compare(out.size() - close.size(), close.size(), close) != 0)
        return "not one block: " + out;
    return out.substr(open.size(), out.size() - open.size() - close.size());
}

std::string rows(const std::string& bytes) { return rows(bytes, {}); }

// What the marks of a row (its data-m) cover in its text, as map.js finds
// it: "k[MOVE] l['X']", the offsets counted in UTF-16 code units.
std::string marked(const std::string& row) {
    const size_t open_end = row.find('>');
    const size_t at = row.find(" data-m=");
    if (at == std::string::npos || at > open_end) return "";
    const std::string marks = row.substr(at + 8, open_end - at - 8);
    // The row's text: its elements left out, the references read back.
    std::string text;
    for (size_t i = open_end + 1; i < row.size(); ++i) {
        if (row[i] == '<') i = row.find('>', i);
        else if (row[i] == '&') {
            const size_t end = row.find(';', i);
            const std::string name = row.substr(i + 1, end - i - 1);
            text += name == "amp" ? '&' : name == "lt" ? '<' : '>';
            i = end;
        } else text += row[i];
    }
    std::vector<size_t> unit_at;  // the byte of text where each UTF-16 code unit starts
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) == 0x80) continue;
        unit_at.push_back(i);
        if (b >= 0xF0) unit_at.push_back(i);
    }
    unit_at.push_back(text.size());
    std::string out;
    for (size_t i = 0; i < marks.size();) {
        const char kind = marks[i];
        size_t used = 0;
        const size_t start = std::stoul(marks.substr(i + 1), &used);
        i += 1 + used + 1;
        const size_t length = std::stoul(marks.substr(i), &used);
        i += used;
        if (start + length >= unit_at.size()) return out + " out of the row: " + marks;
        out += (out.empty() ? "" : " ") + std::string(1, kind) + "[" +
               text.substr(unit_at[start], unit_at[start + length] - unit_at[start]) + "]";
    }
    return out;
}

const std::string area_72(72 - 7, 'X');  // columns 8-72 filled

TEST(source_page, rows_of_fixed_format) {
    struct {
        const char* what;
        std::string bytes;
        std::string want, marks;
    } cases[] = {
        {"areas and keywords", "000100 PROCEDURE DIVISION.\r\n",
         "<span id=L1 data-m=k7.9k17.8>000100 PROCEDURE DIVISION.\n</span>", "k[PROCEDURE] k[DIVISION]"},
        {"a tab stops at column 9", "\tMOVE A TO B.\n", "<span id=L1 data-m=k8.4>        MOVE A TO B.\n</span>",
         "k[MOVE]"},
        {"a literal with markup stays text", "000200     DISPLAY \"</script>&<\" 'IT''S'.\n",
         "<span id=L1 data-m=k11.7l19.13l33.7>000200     DISPLAY \"&lt;/script&gt;&amp;&lt;\" 'IT''S'.\n</span>",
         "k[DISPLAY] l[\"</script>&<\"] l['IT''S']"},
        {"an open literal runs to the margin", "       DISPLAY 'OPEN\n",
         "<span id=L1 data-m=k7.7l15.5>       DISPLAY 'OPEN\n</span>", "k[DISPLAY] l['OPEN]"},
        {"a comment line is a row of its class, unmarked", "000300* MOVE 'X' <B>\n",
         "<span id=L1 class=c>000300* MOVE 'X' &lt;B&gt;\n</span>", ""},
        {"a debugging line is a comment", "000310D    DISPLAY X.\n", "<span id=L1 class=c>000310D    DISPLAY X.\n</span>",
         ""},
        {"columns 73-80 and past 80", "000400 " + area_72 + "ABCDEFGHIJ\n",
         "<span id=L1>000400 " + area_72 + "<em class=r>ABCDEFGHIJ</em>\n</span>", ""},
        // A pair in columns 72-73 crosses the margin: it goes whole to the
        // area after it.
        {"a CP932 pair at column 72", "000500 " + std::string(64, 'Y') + "\x82\xA0" "SEQ1\n",
         "<span id=L1>000500 " + std::string(64, 'Y') + "<em class=r>\xE3\x81\x82SEQ1</em>\n</span>", ""},
        // Areas that are not a column a character have elements of their own.
        {"a pair in columns 6-7 stays whole in the sequence area's element", "12345\x82\xA0" "MOVE\n",
         "<span id=L1 class=x data-m=k6.4><em class=a>12345\xE3\x81\x82</em>MOVE\n</span>", "k[MOVE]"},
        {"a pair in the sequence area", "\x82\xA0" "0010 MOVE.\n",
         "<span id=L1 class=x data-m=k6.4><em class=a>\xE3\x81\x82" "0010</em><em class=n> </em>MOVE.\n</span>",
         "k[MOVE]"},
        {"a control byte in the indicator", "000600\x01*\n",
         "<span id=L1 class=x><em class=a>000600</em><em class=n>\x01</em>*\n</span>", ""},
        {"a comment line with its own areas", "\xB1" "00700* NOTE\n",
         "<span id=L1 class=\"c x\"><em class=a>\xEF\xBD\xB1" "00700</em><em class=n>*</em> NOTE\n</span>", ""},
        {"a double-byte name is one word", "       MOVE \x82\xA0" "-A TO B.\n",
         "<span id=L1 data-m=k7.4>       MOVE \xE3\x81\x82-A TO B.\n</span>", "k[MOVE]"},
        {"marks after double-byte text count its UTF-16 code units", "       MOVE '\x82\xA0\x82\xA2' TO A.\n",
         "<span id=L1 data-m=k7.4l12.4>       MOVE '\xE3\x81\x82\xE3\x81\x84' TO A.\n</span>",
         "k[MOVE] l['\xE3\x81\x82\xE3\x81\x84']"},
        {"a byte that does not convert stays readable", "       DISPLAY '\xA0'.\n",
         "<span id=L1 data-m=k7.7l15.3>       DISPLAY '\xEF\xBF\xBD'. {444953504c41592027a0272e}\n</span>",
         "k[DISPLAY] l['\xEF\xBF\xBD']"},
        {"keywords at both ends of the list", "       ACCEPT X THROUGH Y THRU WRITE.\n",
         "<span id=L1 data-m=k7.6k16.7k26.4k31.5>       ACCEPT X THROUGH Y THRU WRITE.\n</span>",
         "k[ACCEPT] k[THROUGH] k[THRU] k[WRITE]"},
        {"short lines and an empty one", "0001\n\n", "<span id=L1>0001\n</span><span id=L2>\n</span>", ""},
    };
    for (const auto& c : cases) {
        const std::string out = rows(c.bytes);
        EXPECT_EQ(out, c.want) << c.what;
        EXPECT_EQ(marked(out), c.marks) << c.what;
    }
}

// Letters, digits, "-" and "_" go on a word (as every byte of a double-byte
// character, above); any other printable byte ends it.
TEST(source_page, words_end_at_every_other_byte) {
    for (int b = 0x20; b < 0x7F; ++b) {
        const char ch = static_cast<char>(b);
        const bool joins = std::isalnum(b) || ch == '-' || ch == '_';
        const std::string out = rows(std::string("       MOVE") + ch + "A.\n");
        EXPECT_EQ(out.find(" data-m=k7.4") != std::string::npos, !joins) << ch << ": " << out;
    }
}

TEST(source_page, the_numbers_take_the_widest_ones_width) {
    std::string bytes;
    for (int k = 0; k < 10; ++k) bytes += "\n";
    EXPECT_EQ(pre_element(bytes, {}).substr(0, 35), "<pre class=\"src\" style=\"--w:2ch\"><s");
    bytes.resize(9);
    EXPECT_EQ(pre_element(bytes, {}).substr(0, 35), "<pre class=\"src\" style=\"--w:1ch\"><s");
}

TEST(source_page, rows_come_in_blocks_of_200_that_count_from_their_first) {
    std::string bytes;
    for (int k = 0; k < 401; ++k) bytes += "\n";
    const std::string out = pre_element(bytes, {});
    size_t blocks = 0;
    for (size_t at = out.find("<span class=b>"); at != std::string::npos; at = out.find("<span class=b>", at + 1)) ++blocks;
    EXPECT_EQ(blocks, 3u);
    EXPECT_EQ(out.substr(0, 59), "<pre class=\"src\" style=\"--w:3ch\"><span class=b><span id=L1>");
    EXPECT_NE(out.find("<span id=L200>\n</span></span><span class=b><span id=L201 style=\"counter-reset:n 200\">"),
              std::string::npos);
    const std::string last = "</span></span><span class=b><span id=L401 style=\"counter-reset:n 400\">\n</span></span></pre>";
    EXPECT_EQ(out.substr(out.size() - last.size()), last);
    EXPECT_EQ(pre_element("", {}), "<pre class=\"src\" style=\"--w:1ch\"></pre>");
}

TEST(source_page, the_ibm_column_rule_moves_the_margin) {
    // Columns 8-68, then two pairs: by default they end in column 72; by the
    // IBM count the shifts around them take a column each, and the second
    // pair no longer fits.
    const std::string bytes = "000100 " + std::string(61, 'Y') + "\x82\xA0\x82\xA2" "S\n";
    const std::string head = "<span id=L1>000100 " + std::string(61, 'Y');
    EXPECT_EQ(rows(bytes), head + "\xE3\x81\x82\xE3\x81\x84<em class=r>S</em>\n</span>");
    vmap::source_page_input ibm;
    ibm.format.ibm_columns = true;
    EXPECT_EQ(rows(bytes, ibm), head + "\xE3\x81\x82<em class=r>\xE3\x81\x84S</em>\n</span>");
}

TEST(source_page, free_format_has_no_areas) {
    vmap::source_page_input in;
    in.format.free_format = true;
    const std::string free = rows("MOVE A TO B. *> 'NOTE' <\n*> ALL\n", in);
    EXPECT_EQ(free,
              "<span id=L1 class=f data-m=k0.4c13.11>MOVE A TO B. *&gt; 'NOTE' &lt;\n</span>"
              "<span id=L2 class=f data-m=c0.6>*&gt; ALL\n</span>");
    EXPECT_EQ(marked(free), "k[MOVE] c[*> 'NOTE' <]");
    // >>SOURCE FREE switches a fixed-format file from the next line on.
    EXPECT_EQ(rows("       >>SOURCE FORMAT FREE\nMOVE 1 TO A.\n"),
              "<span id=L1>       &gt;&gt;SOURCE FORMAT FREE\n</span>"
              "<span id=L2 class=f data-m=k0.4>MOVE 1 TO A.\n</span>");
}

TEST(source_page, words_link_once_each_on_their_line) {
    vmap::source_page_input in;
    in.links = {{1, "p-1", "src-a.html#L3"},
                {1, "P-9", "src-a.html#L9"},
                {2, "MEMB", "member-memb.html"},
                {3, "SUB1", "program-sub1.html"},
                {3, "x", "evil\"><b>"}};
    const std::string out = rows("       PERFORM P-1 THRU P-9 P-1.\n"
                                 "       COPY MEMB.\n"
                                 "       CALL 'SUB1' USING X.\n",
                                 in);
    EXPECT_EQ(out,
              "<span id=L1 data-m=k7.7k19.4>       PERFORM <a href=\"src-a.html#L3\">P-1</a> THRU "
              "<a href=\"src-a.html#L9\">P-9</a> P-1.\n</span>"
              "<span id=L2 data-m=k7.4>       COPY <a href=\"member-memb.html\">MEMB</a>.\n</span>"
              "<span id=L3 data-m=k7.4l12.6k19.5>       CALL <a href=\"program-sub1.html\">'SUB1'</a> USING "
              "<a href=\"#\">X</a>.\n</span>");
    // The marks count the text inside the links.
    const size_t third = out.find("<span id=L3");
    EXPECT_EQ(marked(out.substr(third)), "k[CALL] l['SUB1'] k[USING]");
}

TEST(source_page, the_page_holds_its_rows_and_no_markup_of_the_source) {
    static const vmap::cp932_converter c;
    vmap::source_page_input in;
    in.path = "src/<A>.CBL";
    const std::string page = vmap::source_page("       DISPLAY '</script><script>x()</script>'.\n", in, c);
    EXPECT_NE(page.find("<h1>src/&lt;A&gt;.CBL</h1>\n<pre class=\"src\" style=\"--w:1ch\"><span class=b><span id=L1 "),
              std::string::npos);
    size_t scripts = 0;
    for (size_t at = page.find("<script"); at != std::string::npos; at = page.find("<script", at + 1)) ++scripts;
    EXPECT_EQ(scripts, 1u);  // the site's own map.js
    EXPECT_NE(page.find("'&lt;/script&gt;&lt;script&gt;x()&lt;/script&gt;'"), std::string::npos);
    EXPECT_NE(page.find("</pre>\n"), std::string::npos);
}

// The lookup by first letter against the binary search of the whole list:
// every keyword, in other cases, and near misses of each (a byte more, a
// byte less, a byte changed); words at the edges of the lookup's ranges.
TEST(source_page, keyword_lookup_is_the_search_of_the_list) {
    std::vector<std::string> near_misses = {"", "A", "Z", "@ADD", "[ADD", "`ADD", "{ADD", "1ADD", "-END", "\xC1" "DD",
                                            std::string(16, 'A'), std::string(17, 'E'), "IDENTIFICATIONX"};
    const std::vector<std::string_view> keywords = vmap::source_keywords();
    ASSERT_FALSE(keywords.empty());
    for (std::string_view k : keywords) {
        std::string word(k), lower(k), mixed(k);
        for (size_t i = 0; i < lower.size(); ++i) {
            if (lower[i] >= 'A' && lower[i] <= 'Z') lower[i] = static_cast<char>(lower[i] - 'A' + 'a');
            if (i % 2 == 1) mixed[i] = lower[i];
        }
        for (const std::string& w : {word, lower, mixed}) {
            EXPECT_TRUE(vmap::is_source_keyword(w)) << w;
            EXPECT_TRUE(vmap::is_source_keyword_by_search(w)) << w;
        }
        near_misses.push_back(word + "X");
        near_misses.push_back(word + "-");
        near_misses.push_back(word.substr(0, word.size() - 1));
        near_misses.push_back(word.substr(1));
        for (size_t i = 0; i < word.size(); ++i)
            for (int step : {-1, 1}) {
                std::string changed = word;
                changed[i] = static_cast<char>(changed[i] + step);
                near_misses.push_back(changed);
            }
    }
    for (const std::string& w : near_misses)
        EXPECT_EQ(vmap::is_source_keyword(w), vmap::is_source_keyword_by_search(w)) << w;
    EXPECT_FALSE(vmap::is_source_keyword("ADDX"));
    EXPECT_FALSE(vmap::is_source_keyword("EN"));
}

}  // namespace

namespace {

// The conversion the rows use, held to readable(): text, pairs, bytes
// that do not convert (alone, as a lead byte at the end, a bad pair), a
// zero byte.
TEST(source_page, conversion_in_place_is_readable) {
    const vmap::cp932_converter c;
    for (const std::string& bytes : {std::string("ABC"), std::string("\x82\xA0" "A\x82\xA2"), std::string("A\xA0"),
                                    std::string("A\x82"), std::string("\x82\x20Z"), std::string("A\0B", 3),
                                    std::string("\xFF\xFE"), std::string()}) {
        std::string out = "x";
        vmap::append_readable(out, bytes, c);
        EXPECT_EQ(out, "x" + vmap::readable(c, bytes)) << vmap::hex_bytes(bytes);
    }
}

}  // namespace
