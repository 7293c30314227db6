#include "fuzz/fuzz_relations.h"

#include <cstdlib>
#include <cstring>

#include "common/texts.h"
#include "report/texts.h"
#include "scan/texts.h"
#include "text/shift_jis.h"

namespace {

// Walks LF-ended lines; a line's text leaves out the LF and, in a document,
// the CR the writer put before it.
struct line_walk {
    byte_view all;
    size_t at;
    bool document;

    bool next(byte_view& line) {
        if (at >= all.size) return false;
        const char* start = all.data + at;
        const void* lf = std::memchr(start, '\n', all.size - at);
        size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : all.size - at;
        at += length + (lf ? 1 : 0);
        if (document && lf && length > 0 && start[length - 1] == '\r') --length;
        line = {start, length};
        return true;
    }
};

bool same(byte_view a, byte_view b) { return a.size == b.size && std::memcmp(a.data, b.data, a.size) == 0; }

bool begins_with(byte_view line, const char* text) {
    size_t n = std::strlen(text);
    return line.size >= n && std::memcmp(line.data, text, n) == 0;
}

bool ends_with(byte_view line, byte_view tail) {
    return line.size >= tail.size && std::memcmp(line.data + line.size - tail.size, tail.data, tail.size) == 0;
}

bool is_text(byte_view line, const char* text) {
    return line.size == std::strlen(text) && std::memcmp(line.data, text, line.size) == 0;
}

// The tree heading's own line, without the empty lines before it.
constexpr const char tree_heading[] = TEXT_TREE_HEADING;
const byte_view tree_heading_line = {tree_heading + 2, sizeof tree_heading - 4};
// The same for the parts list's heading.
constexpr const char parts_heading[] = TEXT_PARTS_HEADING;
const byte_view parts_heading_line = {parts_heading + 2, sizeof parts_heading - 4};

// Where the chapters begin: just past the last tree heading line (no tree
// or unused-section line can look like it), or the size when there is none.
size_t chapters_start(byte_view document) {
    line_walk walk{document, 0, true};
    byte_view line{};
    size_t start = document.size;
    while (walk.next(line))
        if (same(line, tree_heading_line)) start = walk.at;
    return start;
}

// A chapter line of the -M document that begins (after the indentation)
// with "?" against the line that the plain document has in its place: the
// same indentation, then the rest of the line after the name, which is
// nothing or a description.
bool is_line_less_name(byte_view line, size_t indent, byte_view plain) {
    if (plain.size < indent || plain.size >= line.size) return false;
    if (std::memcmp(plain.data, line.data, indent) != 0) return false;
    byte_view rest = {plain.data + indent, plain.size - indent};
    if (rest.size > 0 && !begins_with(rest, TEXT_TREE_DESC_OPEN)) return false;
    return ends_with(line, rest);
}

// An unperformed section's line, held back whole without -M.
bool is_unused_entry(byte_view line) {
    if (line.size == 0 || line.data[line.size - 1] != ')') return false;
    for (size_t i = 0; i + sizeof TEXT_UNUSED_ENTRY_OPEN - 1 <= line.size; ++i)
        if (std::memcmp(line.data + i, TEXT_UNUSED_ENTRY_OPEN, sizeof TEXT_UNUSED_ENTRY_OPEN - 1) == 0) return true;
    return false;
}

bool is_lead_byte_at_end(byte_view line, size_t end) {
    // Walks the characters up to end: whether the last one is a lone lead byte
    // or a pair whose second byte is a blank.
    size_t i = 0;
    bool ambiguous = false;
    while (i < end) {
        unsigned char c = static_cast<unsigned char>(line.data[i]);
        if (is_lead_byte(c)) {
            ambiguous = i + 1 >= end || line.data[i + 1] == ' ';
            i += 2;
        } else {
            ambiguous = false;
            ++i;
        }
    }
    return ambiguous;
}

bool read_count(byte_view line, const char* head, int* count) {
    if (!begins_with(line, head)) return false;
    size_t n = std::strlen(head);
    static const char open[] = " (";
    if (line.size < n + 2 || std::memcmp(line.data + n, open, 2) != 0) return false;
    char digits[16];
    size_t k = 0;
    for (size_t i = n + 2; i < line.size && k + 1 < sizeof digits && line.data[i] >= '0' && line.data[i] <= '9'; ++i)
        digits[k++] = line.data[i];
    digits[k] = 0;
    if (k == 0) return false;
    *count = std::atoi(digits);
    return true;
}

}  // namespace

const char* check_debug_document(byte_view with_debug, byte_view without, bool completed, int* dropped_before_tree,
                                 int* dropped_in_chapters) {
    *dropped_before_tree = 0;
    *dropped_in_chapters = 0;
    size_t debug_split = completed ? chapters_start(with_debug) : with_debug.size;
    size_t plain_split = completed ? chapters_start(without) : without.size;
    if ((debug_split == with_debug.size) != (plain_split == without.size))
        return "-M: the module tree is in one document only";

    // Before the chapters: whole lines that begin with "?" are held back.
    line_walk debug{{with_debug.data, debug_split}, 0, true};
    line_walk plain{{without.data, plain_split}, 0, true};
    byte_view line{}, other{};
    while (debug.next(line)) {
        if (line.size > 0 && line.data[0] == '?') {
            ++*dropped_before_tree;
            continue;
        }
        if (!plain.next(other) || !same(line, other)) return "-M: a line before the module tree differs";
    }
    if (plain.next(other)) return "-M: the plain document has lines the -M one lacks";

    // The chapters: a tree line loses only its name, an unperformed
    // section's line goes whole.
    debug = {{with_debug.data + debug_split, with_debug.size - debug_split}, 0, true};
    plain = {{without.data + plain_split, without.size - plain_split}, 0, true};
    bool have_other = plain.next(other);
    while (debug.next(line)) {
        size_t indent = 0;
        while (indent < line.size && line.data[indent] == ' ') ++indent;
        if (indent == line.size || line.data[indent] != '?') {
            if (!have_other || !same(line, other)) return "-M: a chapter line differs";
        } else if (have_other && is_line_less_name(line, indent, other)) {
            // the name was held back, the line stays
        } else if (indent == 0 && is_unused_entry(line)) {
            ++*dropped_in_chapters;
            continue;
        } else {
            return "-M: a chapter line whose name begins with \"?\" has no counterpart";
        }
        have_other = plain.next(other);
    }
    if (have_other) return "-M: the plain document has chapter lines the -M one lacks";
    return nullptr;
}

namespace {

size_t leading_blanks(byte_view line) {
    size_t n = 0;
    while (n < line.size && line.data[n] == ' ') ++n;
    return n;
}

// The end of the name part of a chapter line that begins at from: the first
// two blanks in a row (a name holds a blank only as the second byte of a
// double-byte character), or the end of the line.
size_t name_end(byte_view line, size_t from) {
    for (size_t i = from; i + 1 < line.size; ++i)
        if (line.data[i] == ' ' && line.data[i + 1] == ' ') return i;
    return line.size;
}

// Whether the line shows a description (its name part followed by blanks
// and "("), and where the description begins.
bool description_at(byte_view line, size_t* at) {
    size_t i = name_end(line, leading_blanks(line));
    while (i < line.size && line.data[i] == ' ') ++i;
    if (i >= line.size || line.data[i] != '(' || i == leading_blanks(line)) return false;
    *at = i + 1;
    return true;
}

// Lines whose depth cannot be told (a line of blanks, a line whose name is
// empty or held back and which shows only its description) end a group of
// sibling lines.
bool ends_siblings(byte_view line) {
    size_t n = leading_blanks(line);
    return n == line.size || line.data[n] == '(';
}

constexpr const char unused_heading[] = TEXT_UNUSED_HEADING;
const byte_view unused_heading_line = {unused_heading, sizeof unused_heading - 2};

}  // namespace

const char* check_chapters(byte_view document) {
    size_t start = chapters_start(document);
    if (start == document.size) return nullptr;
    byte_view chapters = {document.data + start, document.size - start};
    constexpr size_t line_max = 4096;
    static byte_view lines[line_max];
    size_t count = 0;
    line_walk walk{chapters, 0, true};
    byte_view line{};
    while (count < line_max && walk.next(line)) lines[count++] = line;
    if (count == 0) return nullptr;

    for (size_t i = 0; i < count; ++i) {
        size_t at;
        if (description_at(lines[i], &at) && at < lines[i].size && lines[i].data[at] == ' ')
            return "chapters: a description begins with a blank";
    }
    for (size_t i = 0; i < count; ++i) {
        size_t depth = leading_blanks(lines[i]);
        if (depth == 0 || ends_siblings(lines[i])) continue;
        for (size_t j = i; j-- > 0;) {
            if (ends_siblings(lines[j]) || leading_blanks(lines[j]) < depth) break;
            if (leading_blanks(lines[j]) == depth && same(lines[j], lines[i]))
                return "chapters: the same line twice under one tree line";
        }
    }
    // The root line names the program, unless its name is empty or held
    // back; a name that ends in a lead byte may have a blank as its partner,
    // so its end cannot be told.
    byte_view root = lines[0];
    size_t root_end = name_end(root, 0);
    if (root.size == 0 || root.data[0] == ' ' || is_lead_byte_at_end(root, root_end)) return nullptr;
    bool in_unused = false;
    for (size_t i = 1; i < count; ++i) {
        if (same(lines[i], unused_heading_line)) in_unused = true;
        if (!in_unused || lines[i].size < root_end || std::memcmp(lines[i].data, root.data, root_end) != 0) continue;
        // A tree's first line: the name alone, or with five blanks and its
        // description (an unperformed section's line has six).
        byte_view rest = {lines[i].data + root_end, lines[i].size - root_end};
        if (rest.size == 0 || (begins_with(rest, TEXT_TREE_DESC_OPEN)))
            return "chapters: an unused-section tree starts with the program's name";
    }
    return nullptr;
}

namespace {

// Which count a console line shows.
enum count_kind { no_count, parts_count, unused_count };

count_kind count_of(byte_view line, int* count) {
    if (read_count(line, "\x95\x94\x95i\x95\\", count)) return parts_count;  // "部品表"
    if (read_count(line, TEXT_UNUSED_LABEL, count)) return unused_count;
    return no_count;
}

enum console_break { console_same, console_longer, console_shorter, console_line, console_count };

// Two consoles line by line: every line equal but for the counts, which
// judge(kind, a, b) accepts or not.
template <typename Judge>
console_break compare_consoles(byte_view first, byte_view second, Judge judge) {
    line_walk a_walk{first, 0, false};
    line_walk b_walk{second, 0, false};
    byte_view line{}, other{};
    while (a_walk.next(line)) {
        if (!b_walk.next(other)) return console_longer;
        int a, b;
        count_kind kind = count_of(line, &a);
        if (kind == no_count) {
            if (!same(line, other)) return console_line;
        } else if (count_of(other, &b) != kind || !judge(kind, a, b)) {
            return console_count;
        }
    }
    return b_walk.next(other) ? console_shorter : console_same;
}

}  // namespace

const char* check_debug_console(byte_view with_debug, byte_view without, int* parts_growth, int* unused_growth) {
    *parts_growth = 0;
    *unused_growth = 0;
    auto judge = [&](count_kind kind, int a, int b) {
        (kind == parts_count ? *parts_growth : *unused_growth) += a - b;
        return a >= b;
    };
    switch (compare_consoles(with_debug, without, judge)) {
    case console_same: return nullptr;
    case console_longer: return "-M: the console has more lines";
    case console_shorter: return "-M: the console has fewer lines";
    case console_line: return "-M: a console line differs";
    default: return "-M: a parts-list or unused-section count shrinks";
    }
}

const char* check_title_document(byte_view titled, byte_view untitled, const char* const* titles, int title_count) {
    line_walk with{titled, 0, true};
    line_walk without{untitled, 0, true};
    byte_view line{}, other{};
    while (with.next(line)) {
        bool title = false;
        for (int i = 0; i < title_count && !title; ++i) title = is_text(line, titles[i]);
        if (title) continue;
        if (!without.next(other) || !same(line, other)) return "-G: a line other than the title differs";
    }
    if (without.next(other)) return "-G: the document without a title has more lines";
    return nullptr;
}

const char* check_title_console(byte_view titled, byte_view untitled) {
    auto judge = [](count_kind kind, int a, int b) { return kind == parts_count ? a == b + 1 : a == b; };
    switch (compare_consoles(titled, untitled, judge)) {
    case console_same: return nullptr;
    case console_longer: return "-G: the console has fewer lines";
    case console_shorter: return "-G: the console has more lines";
    case console_line: return "-G: a console line differs";
    default: return "-G: a parts-list count is not one higher with the title";
    }
}

namespace {

// "name: system text" after a failure's label.
bool ends_with_system_text(byte_view line) {
    for (int error = 1; error < 200; ++error) {
        const char* text = std::strerror(error);
        size_t n = std::strlen(text);
        if (line.size >= n + 2 && std::memcmp(line.data + line.size - n, text, n) == 0 &&
            std::memcmp(line.data + line.size - n - 2, ": ", 2) == 0)
            return true;
    }
    return false;
}

}  // namespace

const char* check_error_lines(byte_view errors, error_kinds* kinds) {
    *kinds = {};
    static const char bad_option[] = "Undefine option ";
    static const char source_open[] = TEXT_SOURCE_LABEL "(OPEN):";
    static const char member_open[] = TEXT_COPY_MEMBER_LABEL "(OPEN):";
    static const char document_write[] = TEXT_DOCUMENT_LABEL "(WRITE):";
    static const char perform_over[] = "Over Pointer ( " TEXT_PERFORM_TABLE_OVER " ):";
    static const char section_over[] = "Over Pointer ( " TEXT_SECTION_TABLE_OVER " ):";
    line_walk walk{errors, 0, false};
    byte_view line{};
    bool after_option = false;
    while (walk.next(line)) {
        bool last = walk.at == errors.size;
        bool ended = errors.data[walk.at - 1] == '\n';
        if (line.size == 0) {
            // The empty line after a bad option, or the one the table stop
            // begins with.
            byte_view rest = {errors.data + walk.at, errors.size - walk.at};
            if (after_option || begins_with(rest, "Over Pointer ( ")) continue;
            return "stderr: an empty line out of place";
        }
        after_option = false;
        if (is_text(line, perform_over) || is_text(line, section_over)) {
            if (!last || ended) return "stderr: the table stop is not the last text";
            ++kinds->table_full;
            continue;
        }
        if (!ended) return "stderr: a message without its line feed";
        if (begins_with(line, bad_option)) {
            ++kinds->bad_option;
            after_option = true;
        } else if (begins_with(line, source_open) && ends_with_system_text(line)) {
            ++kinds->source_open;
        } else if (begins_with(line, member_open) && ends_with_system_text(line)) {
            ++kinds->member_open;
        } else if (begins_with(line, document_write) && ends_with_system_text(line)) {
            ++kinds->document_write;
        } else {
            return "stderr: a line of no message form";
        }
    }
    return nullptr;
}

bool equal_but_for(byte_view a, byte_view b, const char* after, char from_byte, char to_byte) {
    if (a.size != b.size) return false;
    size_t n = std::strlen(after);
    for (size_t i = 0; i < a.size; ++i) {
        if (a.data[i] == b.data[i]) continue;
        if (a.data[i] != from_byte || b.data[i] != to_byte || i < n) return false;
        if (std::memcmp(a.data + i - n, after, n) != 0) return false;
    }
    return true;
}

namespace {

// A document's lines, at most line_max of them (false when there are more).
struct document_lines {
    static constexpr size_t line_max = 8192;
    byte_view line[line_max];
    size_t count = 0;
};

bool split_lines(byte_view document, document_lines& out) {
    line_walk walk{document, 0, true};
    byte_view l{};
    out.count = 0;
    while (walk.next(l)) {
        if (out.count == document_lines::line_max) return false;
        out.line[out.count++] = l;
    }
    return true;
}

bool find_bytes(byte_view line, size_t from, const char* text, size_t* at) {
    size_t n = std::strlen(text);
    for (size_t i = from; i + n <= line.size; ++i)
        if (std::memcmp(line.data + i, text, n) == 0) {
            *at = i;
            return true;
        }
    return false;
}

// A dump line "<head>NNN)<open>a','b'<tail>": a and b, when "','" occurs
// once. open is the head's own marker ("**'" or "=='"), looked for first,
// so that a name holding the other marker is read whole.
bool dump_pair(byte_view line, const char* head, const char* open_marker, size_t tail, byte_view* a, byte_view* b) {
    size_t n = std::strlen(head);
    if (!begins_with(line, head) || line.size < n + 5 + tail) return false;
    size_t open, mid, again;
    if (!find_bytes(line, n, open_marker, &open)) return false;
    if (!find_bytes(line, open + 3, "','", &mid) || find_bytes(line, mid + 1, "','", &again)) return false;
    if (line.size < mid + 3 + 1 + tail || line.data[line.size - tail - 1] != '\'') return false;
    *a = {line.data + open + 3, mid - open - 3};
    *b = {line.data + mid + 3, line.size - tail - 1 - (mid + 3)};
    return true;
}

// A chapter line: its name and description (has_desc), in the tree form
// (indentation, name, "     (" description ")") or an unperformed
// section's ("name      (" description ")").
struct chapter_line {
    byte_view name;
    byte_view desc;
    bool has_desc = false;
    bool unperformed = false;
};

chapter_line read_chapter_line(byte_view line) {
    chapter_line c;
    size_t start = leading_blanks(line), at;
    c.name = {line.data + start, line.size - start};
    if (line.size == 0 || line.data[line.size - 1] != ')') return c;
    // The opener is the first one after the name: a description may hold
    // either text again. The unused entry's opener ends in the tree's.
    if (!find_bytes(line, start, TEXT_TREE_DESC_OPEN, &at)) return c;
    size_t unused_at = 0;
    const bool unperformed = find_bytes(line, start, TEXT_UNUSED_ENTRY_OPEN, &unused_at) && unused_at + 1 == at;
    if (unperformed) at = unused_at;
    const size_t open = at + std::strlen(unperformed ? TEXT_UNUSED_ENTRY_OPEN : TEXT_TREE_DESC_OPEN);
    c.name = {line.data + start, at - start};
    c.desc = {line.data + open, line.size - 1 - open};
    c.has_desc = true;
    c.unperformed = unperformed;
    return c;
}

}  // namespace

const char* check_document_rules(byte_view document, const int* counts) {
    static document_lines d;
    if (!split_lines(document, d)) return nullptr;
    size_t tree = d.count, unused = d.count, trees = 0;
    for (size_t i = 0; i < d.count; ++i) {
        if (same(d.line[i], tree_heading_line)) tree = i, ++trees;
        if (same(d.line[i], unused_heading_line)) unused = i;
    }
    if (trees != 1 || tree < 2) return nullptr;
    if (unused != d.count && unused < tree) return nullptr;


    // The three counts: texts that end a line. A heading is one text with
    // the two empty lines its text begins with (the tree's and each
    // parts-list heading); the unused chapter's three empty lines are one
    // text of their own.
    if (counts != nullptr) {
        size_t parts_blanks = 0;
        for (size_t i = 0; i < tree; ++i)
            // The heading with its two empty lines; a comment line that
            // begins as a heading does (shown by -M) is no heading.
            if (i >= 2 && same(d.line[i], parts_heading_line) && d.line[i - 1].size == 0 && d.line[i - 2].size == 0)
                parts_blanks += 2;
        const size_t tree_end = unused != d.count ? unused - 3 : d.count;
        const int parts = static_cast<int>(tree - 2 - parts_blanks);
        const int in_tree = static_cast<int>(tree_end - tree);
        const int in_unused = unused != d.count ? static_cast<int>(d.count - unused + 1) : 0;
        if (counts[0] != parts) return "document: the parts-list count is not its lines";
        if (counts[1] != in_tree) return "document: the module tree count is not its lines";
        if (counts[2] != in_unused) return "document: the unused-section count is not its lines";
    }

    // With the table dumps (-M): every name of the module tree is the callee
    // of a PERFORM entry, and a chapter line shows a description exactly
    // when the SECTION table holds its name.
    static byte_view callee[document_lines::line_max], section[document_lines::line_max],
        desc[document_lines::line_max];
    size_t callees = 0, sections = 0;
    for (size_t i = 0; i < tree; ++i) {
        byte_view a{}, b{};
        if (begins_with(d.line[i], "?***(")) {
            if (!dump_pair(d.line[i], "?***(", "**'", 2, &a, &b)) return nullptr;
            callee[callees++] = b;
        } else if (begins_with(d.line[i], "?==(")) {
            if (!dump_pair(d.line[i], "?==(", "=='", 0, &a, &b)) return nullptr;
            section[sections] = a;
            desc[sections++] = b;
        }
    }
    if (callees == 0) return nullptr;
    // The unused-section heading is written only over an entry (whose name
    // may be empty). Without -M an entry whose name begins with "?" is
    // held back, and the heading may stand alone.
    if (unused + 1 == d.count) return "document: the unused-section heading has no entry under it";
    for (size_t i = tree + 1; i < d.count; ++i) {
        if (unused != d.count && i + 3 >= unused && i <= unused) continue;
        if (leading_blanks(d.line[i]) == d.line[i].size) continue;
        const chapter_line c = read_chapter_line(d.line[i]);
        if (c.name.size == 0) continue;
        if (i < unused) {
            bool called = false;
            for (size_t k = 0; k < callees && !called; ++k) called = same(callee[k], c.name);
            if (!called) return "document: a module tree name is no callee of the PERFORM table";
        }
        // A tree line shows its name's first description; an unperformed
        // section's line, one entry's own.
        size_t k = 0;
        while (k < sections && !same(section[k], c.name)) ++k;
        if ((k < sections) != c.has_desc) return "document: a description shown not exactly for the SECTION table's names";
        while (c.unperformed && k < sections && !(same(section[k], c.name) && same(desc[k], c.desc))) ++k;
        if (c.has_desc && (k == sections || !same(desc[k], c.desc)))
            return "document: a description is not its SECTION entry's";
    }
    return nullptr;
}

bool console_counts(byte_view console, int counts[3]) {
    line_walk walk{console, 0, false};
    byte_view line{};
    int seen[3] = {0, 0, 0};
    while (walk.next(line)) {
        int n;
        if (read_count(line, "\x95\x94\x95i\x95\\", &n)) counts[0] = n, ++seen[0];  // "部品表"
        if (read_count(line, TEXT_TREE_LABEL, &n)) counts[1] = n, ++seen[1];
        if (read_count(line, TEXT_UNUSED_LABEL, &n)) counts[2] = n, ++seen[2];
    }
    return seen[0] == 1 && seen[1] == 1 && seen[2] == 1;
}
