/*
 * Writes a source's facts as lines of text, and checks that such a text is well formed. facts_text
 * walks the programs and then the source's own lists, filling a writer's field list and closing it
 * with a record name; a nested item such as a CALL's candidate follows the record it belongs to.
 * text_problem goes the other way: it splits the text into lines and fields, writes them again
 * through the same quoting, and compares the bytes. The table of field counts ties the two
 * together, so a field added on the writing side needs its count changed as well.
 */
#include "cobol/fuzz/facts_text.h"

#include <cstdio>
#include <map>
#include <vector>

#include "cobol/fuzz/fuzz_bytes.h"

namespace cobol_fuzz {

namespace {

// Each record's name and its number of fields.
const std::map<std::string, size_t>& record_fields() {
    // Each count is the number of fields facts_text pushes before it calls record with that name.
    // A perform has 5: first, last, form, from and where. A count that disagrees makes
    // text_problem refuse the record.
    static const std::map<std::string, size_t> fields = {
        {"source", 1},     {"program", 12}, {"data_section", 2}, {"procedure", 7}, {"perform", 5},
        {"go_to", 4},      {"call", 5},     {"candidate", 2},    {"cancel", 4},   {"cics", 7},
        {"sql_table", 6},  {"file", 5},     {"file_record", 1},  {"file_io", 6},  {"entry", 2},
        {"program_copy", 1}, {"copy", 11},  {"directive", 2},    {"diagnostic", 3},
    };
    return fields;
}

// The quote and the backslash are printable but left out, since they delimit and escape a field.
// quoted and read_field share this test, so a byte is written bare exactly when it is accepted
// bare.
bool plain(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (plain(c)) {
            out += ch;
        } else {
            // Four characters and the terminating zero: byte 0x8F becomes a backslash, x, 8 and F.
            // The digits are upper case, the only letters hex_digit takes.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// Fields gather until record() writes them out as one line and empties the list. The options are
// held by reference, so they must outlive the writer.
struct writer {
    const text_options& options;
    std::string out;
    std::vector<std::string> fields;

    // Folding applies here and not in text(), so the choice between the two calls decides whether
    // a difference in case survives options.fold.
    void name(const std::string& s) { fields.push_back(quoted(options.fold ? folded(s) : s)); }
    void text(const std::string& s) { fields.push_back(quoted(s)); }
    void number(long n) { fields.push_back(std::to_string(n)); }
    void at(const cobol::location& l) {
        if (!options.locations) fields.push_back("-");
        else fields.push_back(std::to_string(l.file) + ":" + (options.lines ? std::to_string(l.line) : "-"));
    }
    void record(const char* kind) {
        out += kind;
        for (const std::string& f : fields) out += " " + f;
        out += "\n";
        // Without this the next record would begin with the fields of this one.
        fields.clear();
    }
};

}  // namespace

std::string folded(const std::string& name) {
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        // The second byte of a pair is stepped over because it may look like a letter: 83 61 would
        // otherwise become 83 41, another character. A lead byte at the very end just ends the
        // loop.
        if (is_lead(static_cast<unsigned char>(out[i]))) ++i;
        else if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
    }
    return out;
}

std::string facts_text(const cobol::source_facts& facts, const text_options& options) {
    writer w{options, {}, {}};
    w.number(facts.file);
    w.record("source");
    for (const cobol::program& p : facts.programs) {
        // A name written as a literal keeps its case even under fold; a name written as a word is
        // folded. The same split is made below for CALL, CANCEL, CICS, ASSIGN and COPY operands.
        if (p.name_literal) w.text(p.name); else w.name(p.name);
        for (bool b : {p.name_literal, p.common, p.initial, p.recursive, p.ended}) w.number(b);
        w.number(p.parent);
        w.number(p.depth);
        w.at(p.first);
        w.at(p.program_id);
        w.at(p.last);
        w.at(p.procedure_division);
        w.record("program");
        for (const auto& d : p.data_sections) { w.name(d.name); w.at(d.where); w.record("data_section"); }
        for (const auto& h : p.procedures) {
            w.number(static_cast<int>(h.kind));
            w.name(h.name);
            w.name(h.section);
            w.number(h.declarative);
            w.at(h.header);
            w.at(h.last);
            w.text(h.description);
            w.record("procedure");
        }
        for (const auto& f : p.performs) {
            w.name(f.first); w.name(f.last); w.number(static_cast<int>(f.form)); w.name(f.from); w.at(f.where);
            w.record("perform");
        }
        for (const auto& g : p.go_tos) {
            // The number of targets varies, so they go into one quoted field, a blank after each,
            // and the record keeps its four fields. The blanks do no harm inside the quotes.
            std::string targets;
            for (const auto& t : g.targets) targets += (options.fold ? folded(t) : t) + " ";
            w.text(targets); w.number(g.depending); w.name(g.from); w.at(g.where);
            w.record("go_to");
        }
        for (const auto& c : p.calls) {
            if (c.literal) w.text(c.target); else w.name(c.target);
            w.number(c.literal); w.number(static_cast<int>(c.via)); w.name(c.from); w.at(c.where);
            w.record("call");
            // Candidates are written straight after their call; only this position tells which
            // call they belong to.
            for (const auto& k : c.candidates) { w.text(k.name); w.at(k.where); w.record("candidate"); }
        }
        for (const auto& c : p.cancels) {
            if (c.literal) w.text(c.target); else w.name(c.target);
            w.number(c.literal); w.name(c.from); w.at(c.where);
            w.record("cancel");
        }
        for (const auto& c : p.cics) {
            w.number(static_cast<int>(c.kind));
            if (c.literal) w.text(c.name); else w.name(c.name);
            w.number(c.literal);
            if (c.mapset_literal) w.text(c.mapset); else w.name(c.mapset);
            w.number(c.mapset_literal); w.name(c.from); w.at(c.where);
            w.record("cics");
        }
        // A delimited table's name is folded with the rest: the case change
        // leaves it as it is, so both sides fold it alike.
        for (const auto& s : p.sql_tables) {
            w.number(static_cast<int>(s.kind)); w.name(s.schema); w.name(s.table); w.name(s.cursor); w.name(s.from);
            w.at(s.where);
            w.record("sql_table");
        }
        for (const auto& f : p.files) {
            w.name(f.name);
            if (f.assign_literal) w.text(f.assign); else w.name(f.assign);
            w.number(f.assign_literal); w.at(f.where); w.at(f.fd);
            w.record("file");
            for (const auto& r : f.records) { w.name(r); w.record("file_record"); }
        }
        for (const auto& u : p.file_ios) {
            w.number(static_cast<int>(u.verb)); w.number(static_cast<int>(u.mode)); w.name(u.file); w.name(u.record);
            w.name(u.from); w.at(u.where);
            w.record("file_io");
        }
        for (const auto& e : p.entries) { w.text(e.name); w.at(e.where); w.record("entry"); }
        // The conditional yields a temporary vector, which the range-for keeps alive for the whole
        // loop. With copies off it is empty and no record is written.
        for (int k : options.copies ? p.copies : std::vector<int>{}) { w.number(k); w.record("program_copy"); }
    }
    for (const auto& c : options.copies ? facts.copies : std::vector<cobol::copy_fact>{}) {
        if (c.from_literal) w.text(c.member); else w.name(c.member);
        w.name(c.library);
        w.number(c.from_literal); w.number(c.suppress); w.number(c.replacing); w.number(c.sql_include);
        w.number(c.system_member); w.number(c.depth);
        w.at(c.where); w.number(c.member_file); w.number(static_cast<int>(c.outcome));
        w.record("copy");
    }
    for (const auto& d : options.directives ? facts.directives : std::vector<cobol::directive_note>{}) {
        // Without lines a 0 stands in for the number, so the record still has two fields.
        w.number(options.lines ? d.line : 0); w.text(d.text); w.record("directive");
    }
    for (const auto& d : facts.diagnostics) {
        w.text(cobol::problem_name(d.kind)); w.at(d.where); w.name(d.text); w.record("diagnostic");
    }
    return w.out;
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One field from line[i]: a quoted text (unescaped into value) or a bare
// run of [0-9:-]. Returns the index after it, or npos when malformed.
size_t read_field(const std::string& line, size_t i, std::string& value, bool& was_quoted) {
    value.clear();
    // The caller must pass an index inside the line, as this byte is read without a check.
    was_quoted = line[i] == '"';
    if (!was_quoted) {
        const size_t start = i;
        while (i < line.size() && ((line[i] >= '0' && line[i] <= '9') || line[i] == ':' || line[i] == '-')) ++i;
        // Refuses an empty run, which is what a second blank in a row gives, and a run stopped by
        // another byte, as in 12a.
        if (i == start || (i < line.size() && line[i] != ' ')) return std::string::npos;
        value = line.substr(start, i - start);
        return i;
    }
    for (++i; i < line.size(); ++i) {
        const char c = line[i];
        // A closing quote must end the line or be followed by a blank; two fields run together are
        // malformed.
        if (c == '"') return i + 1 < line.size() && line[i + 1] != ' ' ? std::string::npos : i + 1;
        if (c != '\\') {
            if (!plain(static_cast<unsigned char>(c))) return std::string::npos;
            value += c;
            continue;
        }
        // An escape takes four bytes from i on, so index i + 3 must still lie in the line.
        if (i + 3 >= line.size() || line[i + 1] != 'x') return std::string::npos;
        const int high = hex_digit(line[i + 2]);
        const int low = hex_digit(line[i + 3]);
        if (high < 0 || low < 0) return std::string::npos;
        value += static_cast<char>(high * 16 + low);
        // Steps to the last hex digit; the loop's own increment then passes it.
        i += 3;
    }
    return std::string::npos;
}

}  // namespace

std::string text_problem(const std::string& text) {
    std::string again;
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) return "the last record has no line end";
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // Without a blank this is npos: the whole line is then the kind, the field loop is skipped
        // and the count stays 0.
        const size_t blank = line.find(' ');
        const std::string kind = line.substr(0, blank);
        const auto known = record_fields().find(kind);
        if (known == record_fields().end()) return "unknown record: " + kind;
        // Wrong in two cases: the first record is not the source record, or a later one is.
        if (first != (kind == "source")) return "the source record is not first, or not alone";
        first = false;
        again += kind;
        size_t count = 0;
        for (size_t i = blank; i != std::string::npos && i < line.size();) {
            if (line[i] != ' ' || i + 1 >= line.size()) return "a blank without a field: " + line;
            std::string value;
            bool was_quoted = false;
            i = read_field(line, i + 1, value, was_quoted);
            if (i == std::string::npos) return "a malformed field: " + line;
            // Quoting the value afresh exposes needless escapes: an A written as its hex escape is
            // read as A, written bare, and fails the final comparison.
            again += " " + (was_quoted ? quoted(value) : value);
            ++count;
        }
        again += "\n";
        if (count != known->second) return "wrong number of fields: " + line;
    }
    if (first) return "no source record";
    if (again != text) return "read back, the records differ";
    return {};
}

}  // namespace cobol_fuzz
