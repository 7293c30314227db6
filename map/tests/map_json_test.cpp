// JSON texts through json_text.h: how strings are written (escapes, raw
// UTF-8, bytes that are no UTF-8), the text for a page, and a program's
// object of map.json made in parts against the object written whole.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "map/json_text.h"
#include "map/map_json.h"

namespace {

std::string string_json(const std::string& s) {
    std::string out;
    {
        vmap::json_text t(out);
        vmap::put_json(t.writer(), s);
    }
    return out;
}

bool parses_as_utf8(const std::string& text) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    return !d.HasParseError();
}

TEST(json_text, strings) {
    struct row {
        std::string in, out;
        bool utf8 = true;  // the input is UTF-8
    };
    const row rows[] = {
        {"plain", "\"plain\""},
        {"a/b", "\"a/b\""},  // "/" stays
        {"\"\\", "\"\\\"\\\\\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\0\x01\x0b\x1f", 4), "\"\\u0000\\u0001\\u000B\\u001F\""},  // upper-case hex
        {"\x7f", "\"\x7f\""},  // DEL as it is
        {"<&>", "\"<&>\""},
        {"\xE9\x89\x84\xE5\xB7\xA5", "\"\xE9\x89\x84\xE5\xB7\xA5\""},  // UTF-8 as it is
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},                  // four bytes too
        // Bytes that are no UTF-8: one U+FFFD for each run that begins a
        // character and stops short, or for a byte that begins none.
        {"A\xFF" "B", "\"A\xEF\xBF\xBD" "B\"", false},
        {"\xE3\x81", "\"\xEF\xBF\xBD\"", false},
        {"\xE3\x81" "A", "\"\xEF\xBF\xBD" "A\"", false},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", false},                  // overlong
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", false},  // a surrogate
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", false},  // past U+10FFFF
        {"\x82\xA0", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", false},  // CP932 bytes
        {"\xE3\x81\x82\x82", "\"\xE3\x81\x82\xEF\xBF\xBD\"", false},
    };
    for (const row& r : rows) {
        const std::string out = string_json(r.in);
        EXPECT_EQ(out, r.out) << r.in;
        EXPECT_TRUE(parses_as_utf8(out)) << r.in;
        EXPECT_EQ(vmap::is_valid_utf8(r.in), r.utf8) << r.in;
    }
}

TEST(json_text, rows_and_text_for_a_page) {
    std::string out;
    {
        vmap::json_text t(out);
        vmap::put_row(t.writer(), "</script>", 0, static_cast<size_t>(18446744073709551615ull), true, false,
                      std::vector<int>{-1, 2});
    }
    EXPECT_EQ(out, "[\"</script>\",0,18446744073709551615,true,false,[-1,2]]");
    EXPECT_EQ(vmap::json_for_html(out), "[\"\\u003c/script\\u003e\",0,18446744073709551615,true,false,[-1,2]]");
    EXPECT_EQ(vmap::json_for_html("{\"a\":\"&&\"}"), "{\"a\":\"\\u0026\\u0026\"}");
    EXPECT_EQ(vmap::json_for_html(""), "");
}

vmap::tree_line line(int depth, const std::string& name, vmap::entry_kind kind) {
    vmap::tree_line l;
    l.depth = depth;
    l.name = name;
    l.kind = kind;
    return l;
}

// A program's object made in parts is the object written whole, for each
// kind of record: read, stopped, unreadable with and without an error,
// with everything or nothing.
TEST(map_json, program_in_parts_is_the_whole_object) {
    vmap::program_data full;
    full.source = "src/FULL.CBL";
    full.program_name = "FULL\xFF";
    full.dialect = "ibm";
    vmap::part_entry found;
    found.member = "CPY";
    found.found = true;
    found.file = "lib/CPY";
    found.title = "[t]";
    vmap::part_entry missing;
    missing.member = "'GONE'";
    missing.error = "No such file or directory";
    full.parts = {found, missing};
    full.parts_not_kept = 3;
    full.data_sections = {"WORKING-STORAGE"};
    full.data_sections_not_kept = 2;
    full.sections = {{"A", "\x8A\xBF"}};
    full.entries = {{"", "FULL", vmap::entry_kind::root}, {"FULL", "['SUB']", vmap::entry_kind::call}};
    full.tree = {line(0, "FULL", vmap::entry_kind::root), line(1, "['SUB']", vmap::entry_kind::call)};
    full.tree[1].has_desc = true;
    full.tree[1].desc = "d";
    full.unused_trees = {line(0, "Z", vmap::entry_kind::perform)};
    full.unperformed = {{"Y", "y"}};
    full.counts[0] = 4;
    vmap::program_data stopped = full;
    stopped.status = vmap::read_status::stopped;
    stopped.error = "the perform table is full";
    stopped.table_overflow = "perform";
    vmap::program_data empty;
    empty.source = "E.CBL";
    vmap::program_data unreadable;
    unreadable.source = "src/GONE.CBL";
    unreadable.status = vmap::read_status::unreadable;
    unreadable.error = "Permission denied";
    vmap::program_data unreadable_silent = unreadable;
    unreadable_silent.error.clear();

    const std::vector<int> no_callers, callers{0, 2, 5};
    vmap::cp932_converter c;
    for (const vmap::program_data& p : {full, stopped, empty, unreadable, unreadable_silent}) {
        const vmap::program_json_parts parts = vmap::make_program_json_parts(p, c);
        for (const std::vector<int>& who : {no_callers, callers}) {
            std::string whole, pieced = "x";
            vmap::write_program_object(whole, p, "prog-a\"b.html", who, c);
            vmap::write_program_entry(pieced, parts, "prog-a\"b.html", who);
            EXPECT_EQ(pieced, "x" + whole) << p.source;
            EXPECT_TRUE(parses_as_utf8(whole)) << whole;
        }
    }
}

}  // namespace
