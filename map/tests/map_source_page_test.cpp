// The page of a source or member on small buffers: the areas, tabs, the
// marking, CP932 at the margin, free format and the links of words.
#include <gtest/gtest.h>

#include <string>

#include "map/source_page.h"

namespace {

std::string rows_in_blocks(const std::string& bytes, const vmap::source_page_input& in) {
    static const vmap::cp932_converter c;
    std::string out;
    vmap::append_source_rows(out, bytes, in, c);
    return out;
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

const std::string area_72(72 - 7, 'X');  // columns 8-72 filled

TEST(source_page, rows_of_fixed_format) {
    struct {
        const char* what;
        std::string bytes;
        std::string want;
    } cases[] = {
        {"areas and keywords", "000100 PROCEDURE DIVISION.\r\n",
         "<span id=\"L1\"><i>1 </i><em class=a>000100</em><em class=n> </em><em class=k>PROCEDURE</em> "
         "<em class=k>DIVISION</em>.</span>\n"},
        {"a tab stops at column 9", "\tMOVE A TO B.\n",
         "<span id=\"L1\"><i>1 </i><em class=a>      </em><em class=n> </em> <em class=k>MOVE</em> A TO B.</span>\n"},
        {"a literal with markup stays text", "000200     DISPLAY \"</script>&<\" 'IT''S'.\n",
         "<span id=\"L1\"><i>1 </i><em class=a>000200</em><em class=n> </em>    <em class=k>DISPLAY</em> "
         "<em class=l>&quot;&lt;/script&gt;&amp;&lt;&quot;</em> <em class=l>&#39;IT&#39;&#39;S&#39;</em>.</span>\n"},
        {"an open literal runs to the margin", "       DISPLAY 'OPEN\n",
         "<span id=\"L1\"><i>1 </i><em class=a>      </em><em class=n> </em><em class=k>DISPLAY</em> "
         "<em class=l>&#39;OPEN</em></span>\n"},
        {"a comment line", "000300* MOVE 'X' <B>\n",
         "<span id=\"L1\"><i>1 </i><em class=a>000300</em><em class=n>*</em><em class=c> MOVE &#39;X&#39; &lt;B&gt;</em></span>\n"},
        {"columns 73-80 and past 80", "000400 " + area_72 + "ABCDEFGHIJ\n",
         "<span id=\"L1\"><i>1 </i><em class=a>000400</em><em class=n> </em>" + area_72 +
             "<em class=r>ABCDEFGHIJ</em></span>\n"},
        // A pair in columns 72-73 crosses the margin: it goes whole to the
        // area after it.
        {"a CP932 pair at column 72", "000500 " + std::string(64, 'Y') + "\x82\xA0" "SEQ1\n",
         "<span id=\"L1\"><i>1 </i><em class=a>000500</em><em class=n> </em>" + std::string(64, 'Y') +
             "<em class=r>\xE3\x81\x82SEQ1</em></span>\n"},
        {"a pair in columns 6-7 stays whole in the sequence area's span", "12345\x82\xA0" "MOVE\n",
         "<span id=\"L1\"><i>1 </i><em class=a>12345\xE3\x81\x82</em><em class=k>MOVE</em></span>\n"},
        {"a double-byte name is one word", "       MOVE \x82\xA0" "-A TO B.\n",
         "<span id=\"L1\"><i>1 </i><em class=a>      </em><em class=n> </em><em class=k>MOVE</em> \xE3\x81\x82-A TO B.</span>\n"},
        {"a byte that does not convert stays readable", "       DISPLAY '\xA0'.\n",
         "<span id=\"L1\"><i>1 </i><em class=a>      </em><em class=n> </em><em class=k>DISPLAY</em> "
         "<em class=l>&#39;\xEF\xBF\xBD&#39;</em>. {444953504c41592027a0272e}</span>\n"},
        {"keywords at both ends of the list", "       ACCEPT X THROUGH Y THRU WRITE.\n",
         "<span id=\"L1\"><i>1 </i><em class=a>      </em><em class=n> </em><em class=k>ACCEPT</em> X "
         "<em class=k>THROUGH</em> Y <em class=k>THRU</em> <em class=k>WRITE</em>.</span>\n"},
        {"short lines and an empty one", "0001\n\n",
         "<span id=\"L1\"><i>1 </i><em class=a>0001</em></span>\n<span id=\"L2\"><i>2 </i></span>\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(rows(c.bytes), c.want) << c.what;
}

TEST(source_page, numbers_are_padded_to_the_widest) {
    std::string bytes;
    for (int k = 0; k < 10; ++k) bytes += "\n";
    const std::string out = rows(bytes);
    EXPECT_EQ(out.substr(0, 31), "<span id=\"L1\"><i> 1 </i></span>");
    EXPECT_NE(out.find("<span id=\"L10\"><i>10 </i></span>\n"), std::string::npos);
}

TEST(source_page, rows_come_in_blocks_of_200) {
    std::string bytes;
    for (int k = 0; k < 401; ++k) bytes += "\n";
    const std::string out = rows_in_blocks(bytes, {});
    size_t blocks = 0;
    for (size_t at = out.find("<span class=b>"); at != std::string::npos; at = out.find("<span class=b>", at + 1)) ++blocks;
    EXPECT_EQ(blocks, 3u);
    EXPECT_NE(out.find("<span id=\"L200\"><i>200 </i></span>\n</span><span class=b><span id=\"L201\">"), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 42), "<span id=\"L401\"><i>401 </i></span>\n</span>");
    EXPECT_EQ(rows_in_blocks("", {}), "");
}

TEST(source_page, the_ibm_column_rule_moves_the_margin) {
    // Columns 8-68, then two pairs: by default they end in column 72; by the
    // IBM count the shifts around them take a column each, and the second
    // pair no longer fits.
    const std::string bytes = "000100 " + std::string(61, 'Y') + "\x82\xA0\x82\xA2" "S\n";
    const std::string head = "<span id=\"L1\"><i>1 </i><em class=a>000100</em><em class=n> </em>" + std::string(61, 'Y');
    EXPECT_EQ(rows(bytes), head + "\xE3\x81\x82\xE3\x81\x84<em class=r>S</em></span>\n");
    vmap::source_page_input ibm;
    ibm.format.ibm_columns = true;
    EXPECT_EQ(rows(bytes, ibm), head + "\xE3\x81\x82<em class=r>\xE3\x81\x84S</em></span>\n");
}

TEST(source_page, free_format_has_no_areas) {
    vmap::source_page_input in;
    in.format.free_format = true;
    EXPECT_EQ(rows("MOVE A TO B. *> 'NOTE' <\n*> ALL\n", in),
              "<span id=\"L1\"><i>1 </i><em class=k>MOVE</em> A TO B. <em class=c>*&gt; &#39;NOTE&#39; &lt;</em></span>\n"
              "<span id=\"L2\"><i>2 </i><em class=c>*&gt; ALL</em></span>\n");
    // >>SOURCE FREE switches a fixed-format file from the next line on.
    EXPECT_EQ(rows("       >>SOURCE FORMAT FREE\nMOVE 1 TO A.\n"),
              "<span id=\"L1\"><i>1 </i><em class=a>      </em><em class=n> </em>&gt;&gt;SOURCE FORMAT FREE</span>\n"
              "<span id=\"L2\"><i>2 </i><em class=k>MOVE</em> 1 TO A.</span>\n");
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
              "<span id=\"L1\"><i>1 </i><em class=a>      </em><em class=n> </em><em class=k>PERFORM</em> "
              "<a href=\"src-a.html#L3\">P-1</a> <em class=k>THRU</em> <a href=\"src-a.html#L9\">P-9</a> P-1.</span>\n"
              "<span id=\"L2\"><i>2 </i><em class=a>      </em><em class=n> </em><em class=k>COPY</em> "
              "<a href=\"member-memb.html\">MEMB</a>.</span>\n"
              "<span id=\"L3\"><i>3 </i><em class=a>      </em><em class=n> </em><em class=k>CALL</em> "
              "<a href=\"program-sub1.html\"><em class=l>&#39;SUB1&#39;</em></a> <em class=k>USING</em> "
              "<a href=\"#\">X</a>.</span>\n");
}

TEST(source_page, the_page_holds_its_rows_and_no_markup_of_the_source) {
    static const vmap::cp932_converter c;
    vmap::source_page_input in;
    in.path = "src/<A>.CBL";
    const std::string page = vmap::source_page("       DISPLAY '</script><script>x()</script>'.\n", in, c);
    EXPECT_NE(page.find("<h1>src/&lt;A&gt;.CBL</h1>\n<pre class=\"src\"><span class=b><span id=\"L1\">"), std::string::npos);
    size_t scripts = 0;
    for (size_t at = page.find("<script"); at != std::string::npos; at = page.find("<script", at + 1)) ++scripts;
    EXPECT_EQ(scripts, 1u);  // the site's own map.js
    EXPECT_NE(page.find("&lt;/script&gt;&lt;script&gt;x()"), std::string::npos);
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
