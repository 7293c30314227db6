#include "cobol/fuzz/program_writer.h"

#include <cstddef>

namespace cobol_fuzz {

const char raw_member_name[] = "RAWM";

namespace {

using cobol::perform_form;
using cobol::procedure_kind;

// Double-byte characters for names and literals; several have a second
// byte that reads as an ASCII letter or a backslash.
constexpr const char* double_bytes[] = {
    "\x83\x41", "\x83\x61", "\x83\x5C", "\x95\x5C", "\x8F\x88", "\x97\x9D",
    "\x82\x60", "\x82\x81", "\x88\x9F", "\x81\x5B", "\xE0\x61", "\x8A\x5C",
};
constexpr int double_byte_count = sizeof double_bytes / sizeof double_bytes[0];

// The name the RPLM member performs, and the REPLACING operands tried on it:
// the same word, the same word in other case, a word whose double-byte
// character differs only in its second byte's case bit, another word.
constexpr char replaced_name[] = "W\x83\x41";
constexpr const char* replacing_operands[] = {"W\x83\x41", "w\x83\x41", "W\x83\x61", "ZZ-9"};
constexpr bool replacing_matches[] = {true, true, false, false};
constexpr char replacing_target[] = "R-Y";

constexpr size_t line_columns = 72;
constexpr size_t area_b_start = 11;  // column 12

bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool upper(char c) { return c >= 'A' && c <= 'Z'; }

// Columns a line takes under either count: a run of double-byte
// characters may take two shift columns more.
size_t widest_columns(const std::string& s) {
    size_t columns = 0;
    bool in_run = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool lead = is_lead(static_cast<unsigned char>(s[i]));
        if (lead && !in_run) columns += 2;
        in_run = lead;
        if (lead) ++i;
        columns += lead ? 2 : 1;
    }
    return columns;
}

struct writer {
    explicit writer(byte_source& in) : in(in) {}

    byte_source& in;
    written_source out;
    int serial = 0;
    int section_serial = 0;

    void line(std::string text, bool flip, bool reflow) { out.lines.push_back(written_line{std::move(text), flip, reflow}); }
    void area_a(const std::string& text) { line("       " + text, true, false); }

    // An entry begun in area A, its words going on from column 12 when
    // they would pass column 72; no line of it is re-flowed.
    void area_a_words(const std::vector<std::string>& words) {
        std::string current = "      ";
        for (const std::string& w : words) {
            if (current.size() > area_b_start && widest_columns(current + " " + w) > line_columns) {
                line(current, true, false);
                current = "          ";
            }
            current += " " + w;
        }
        line(current, true, false);
    }

    // Words from column 12, a new line whenever the next would pass column 72.
    void area_b(const std::vector<std::string>& words) {
        std::string current = "           ";
        bool empty = true;
        for (const std::string& w : words) {
            if (!empty && widest_columns(current + " " + w) > line_columns) {
                line(current, true, true);
                current = "           ";
                empty = true;
            }
            current += (empty ? "" : " ") + w;
            empty = false;
        }
        if (!empty) line(current, true, true);
    }

    void maybe_comment() {
        if (!in.chance(3)) return;
        std::string text = in.chance(2) ? "      *" : "      /";
        text += "  ";
        const int n = in.below(6);
        for (int i = 0; i < n; ++i) text += in.chance(2) ? double_bytes[in.below(double_byte_count)] : "note ";
        text += in.chance(4) ? "\"q" : "x";
        line(text, false, false);
    }

    std::string dbcs() { return double_bytes[in.below(double_byte_count)]; }

    // A fresh user-defined word: a letter and a number, maybe double-byte
    // characters, maybe in lower case.
    std::string name(char letter) {
        std::string n(1, letter);
        n += std::to_string(++serial);
        if (in.chance(3)) {
            n += "-";
            const int k = 1 + in.below(3);
            for (int i = 0; i < k; ++i) n += dbcs();
        }
        if (in.chance(4)) n = flipped_case(n);
        return n;
    }

    // The ASCII letters' case switched, double-byte pairs kept.
    static std::string flipped_case(std::string s) {
        for (size_t i = 0; i < s.size(); ++i) {
            if (is_lead(static_cast<unsigned char>(s[i]))) {
                ++i;
            } else if (lower(s[i])) {
                s[i] = static_cast<char>(s[i] - 'a' + 'A');
            } else if (upper(s[i])) {
                s[i] = static_cast<char>(s[i] - 'A' + 'a');
            }
        }
        return s;
    }

    // A literal as written and its value: quotes doubled inside.
    std::pair<std::string, std::string> literal() {
        const char quote = in.chance(3) ? '\'' : '"';
        std::string text(1, quote);
        std::string value;
        const int n = 1 + in.below(12);
        for (int i = 0; i < n; ++i) {
            switch (in.below(6)) {
            case 0: text += std::string(2, quote); value += quote; break;
            case 1: { const std::string d = dbcs(); text += d; value += d; break; }
            case 2: text += ' '; value += ' '; break;
            case 3: text += 'b'; value += 'b'; break;
            default: { const char c = static_cast<char>('A' + in.below(26)); text += c; value += c; break; }
            }
        }
        text += quote;
        return {text, value};
    }

    // A hexadecimal or national literal: its prefix may change case too.
    std::string prefixed_literal() {
        if (in.chance(2)) return "X\"" + std::string(in.chance(2) ? "41" : "8341") + "\"";
        std::string text = "N\"" + dbcs();  // one choice a statement: the same program from every compiler
        text += dbcs();
        return text + "\"";
    }

    expected_program& program_at(int index) { return out.facts.programs[static_cast<size_t>(index)]; }

    void data_division(int index) {
        if (!in.chance(2)) return;
        area_a("DATA DIVISION.");
        const char* sections[] = {"WORKING-STORAGE", "LOCAL-STORAGE", "LINKAGE"};
        for (const char* s : sections) {
            if (!in.chance(2)) continue;
            maybe_comment();
            area_a(std::string(s) + " SECTION.");
            program_at(index).data_sections.push_back(s);
            const int items = in.below(3);
            for (int i = 0; i < items; ++i) {
                std::vector<std::string> item{"01 ", name('W'), "PIC", "X(8)"};
                if (in.chance(2)) item.insert(item.end(), {"VALUE", literal().first});
                item.back() += ".";
                area_a_words(item);
                if (in.chance(2)) area_b({"05", name('W'), "PIC", "9(4)."});
            }
            if (in.chance(3)) copy("WSREC", {"COPY", "WSREC."});
        }
    }

    void copy(const std::string& member, const std::vector<std::string>& words) {
        area_b(pending);
        pending.clear();
        area_b(words);
        out.facts.copies.push_back(expected_copy{member, 1, true});
    }

    void add_perform(int index, const std::string& from, const std::vector<std::string>& targets) {
        expected_program& p = program_at(index);
        cobol::perform_fact f;
        f.from = from;
        f.first = targets[static_cast<size_t>(in.below(static_cast<int>(targets.size())))];
        std::vector<std::string> words{"PERFORM", f.first};
        if (in.chance(3)) {
            f.last = targets[static_cast<size_t>(in.below(static_cast<int>(targets.size())))];
            words.push_back(in.chance(2) ? "THRU" : "THROUGH");
            words.push_back(f.last);
        }
        switch (in.below(5)) {
        case 1:
            f.form = perform_form::times;
            words.insert(words.end(), {in.chance(2) ? "3" : "W-N", "TIMES"});
            break;
        case 2:
            f.form = perform_form::until;
            if (in.chance(2)) words.insert(words.end(), {"WITH", "TEST", "AFTER"});
            words.insert(words.end(), {"UNTIL", "W-A", "=", literal().first});
            break;
        case 3:
            f.form = perform_form::varying;
            words.insert(words.end(), {"VARYING", "W-I", "FROM", "1", "BY", "1", "UNTIL", "W-I", ">", "5"});
            break;
        default: break;
        }
        p.performs.push_back(f);
        statement(words);
    }

    std::vector<std::string> pending;  // the sentence being written

    void statement(const std::vector<std::string>& words) { pending.insert(pending.end(), words.begin(), words.end()); }

    void end_sentence() {
        if (pending.empty()) pending.push_back("CONTINUE");
        pending.back() += ".";
        area_b(pending);
        pending.clear();
    }

    void one_statement(int index, const std::string& from, const std::vector<std::string>& targets) {
        expected_program& p = program_at(index);
        switch (in.below(10)) {
        case 0: case 1: add_perform(index, from, targets); break;
        case 2: {
            cobol::go_to_fact g;
            g.from = from;
            const int n = 1 + in.below(3);
            for (int i = 0; i < n; ++i) g.targets.push_back(targets[static_cast<size_t>(in.below(static_cast<int>(targets.size())))]);
            std::vector<std::string> words{"GO", "TO"};
            words.insert(words.end(), g.targets.begin(), g.targets.end());
            if (n > 1 || in.chance(2)) {
                g.depending = true;
                words.insert(words.end(), {"DEPENDING", "ON", "W-N"});
            }
            p.go_tos.push_back(g);
            statement(words);
            break;
        }
        case 3: {
            cobol::call_fact c;
            c.from = from;
            c.literal = in.chance(2);
            std::string written;
            if (c.literal) {
                const auto lit = literal();
                written = lit.first;
                c.target = lit.second;
            } else {
                written = c.target = name('X');
            }
            p.calls.push_back(c);
            std::vector<std::string> words{"CALL", written};
            if (in.chance(2)) words.insert(words.end(), {"USING", "W-A"});
            statement(words);
            break;
        }
        case 4:
            if (in.chance(2)) statement({"PERFORM", "3", "TIMES", "DISPLAY", literal().first, "END-PERFORM"});
            else statement({"PERFORM", "UNTIL", "W-A", "=", literal().first, "CONTINUE", "END-PERFORM"});
            break;
        case 5: {
            const int k = in.below(4);
            if (k == 3) {
                out.facts.known = false;
                copy(raw_member_name, {"COPY", std::string(raw_member_name) + "."});
            } else if (k == 2) {
                ++out.facts.missing_members;
                out.facts.copies.push_back(expected_copy{"NOSUCH", 1, false});
                area_b({"COPY", "NOSUCH."});
            } else {
                const int r = in.below(4);
                cobol::perform_fact f;
                f.first = replacing_matches[r] ? replacing_target : replaced_name;
                f.from = from;
                copy("RPLM", {"COPY", "RPLM", "REPLACING", std::string("==") + replacing_operands[r] + "==", "BY",
                              std::string("==") + replacing_target + "==."});
                p.performs.push_back(f);
            }
            break;
        }
        case 6:
            if (in.chance(2)) {
                const auto lit = literal();
                p.entries.push_back(lit.second);
                statement({"ENTRY", lit.first});
            } else {
                // Embedded SQL: its words are no statements of the program.
                statement({"EXEC", "SQL", "CALL", name('Q'), "END-EXEC"});
            }
            break;
        case 7:
            // A debugging line: code or a comment as the settings say; no facts.
            area_b(pending);
            pending.clear();
            line("      D    DISPLAY " + literal().first, true, false);
            break;
        default:
            statement({"MOVE", in.chance(3) ? prefixed_literal() : literal().first, "TO", "W-A"});
            if (in.chance(2)) statement({"DISPLAY", literal().first});
            break;
        }
    }

    // The paragraph copied from PROCM: its procedures and facts.
    void copied_paragraphs(int index, const std::string& section) {
        copy("PROCM", {"COPY", "PROCM."});
        out.facts.copies.push_back(expected_copy{"INNERM", 2, true});
        expected_program& p = program_at(index);
        p.procedures.push_back(expected_procedure{procedure_kind::paragraph, "M-PARA", section, false});
        p.procedures.push_back(expected_procedure{procedure_kind::paragraph, "M-NEXT", section, false});
        cobol::perform_fact f;
        f.first = "M-NEXT";
        f.from = "M-PARA";
        p.performs.push_back(f);
        cobol::call_fact inner;
        inner.target = "INNER";
        inner.literal = true;
        inner.from = "M-PARA";
        p.calls.push_back(inner);
        cobol::call_fact call = inner;
        call.target = "MSUB";
        p.calls.push_back(call);
        cobol::go_to_fact g;
        g.targets = {"M-PARA"};
        g.from = "M-NEXT";
        p.go_tos.push_back(g);
    }

    void paragraph(int index, const std::string& section, const std::string& header, const std::vector<std::string>& targets) {
        maybe_comment();
        area_a(header + ".");
        program_at(index).procedures.push_back(expected_procedure{procedure_kind::paragraph, header, section, false});
        sentences(index, header, targets);
    }

    void sentences(int index, const std::string& from, const std::vector<std::string>& targets) {
        const int n = 1 + in.below(3);
        for (int s = 0; s < n; ++s) {
            const int k = 1 + in.below(3);
            for (int i = 0; i < k; ++i) one_statement(index, from, targets);
            if (s == n - 1 && in.chance(4)) statement({"STOP", "RUN"});
            end_sentence();
        }
    }

    void declaratives(int index, const std::vector<std::string>& targets) {
        area_a("DECLARATIVES.");
        const std::string section = name('E');
        area_a(section + " SECTION.");
        area_b({"USE", "AFTER", "ERROR", "PROCEDURE", "ON", "INPUT."});
        program_at(index).procedures.push_back(expected_procedure{procedure_kind::section, section, "", true});
        const std::string header = name('E');
        area_a(header + ".");
        program_at(index).procedures.push_back(expected_procedure{procedure_kind::paragraph, header, section, true});
        sentences(index, header, targets);
        area_a("END DECLARATIVES.");
    }

    void procedure_division(int index) {
        std::vector<std::string> sections;
        std::vector<std::vector<std::string>> paragraphs;
        const int section_count = in.below(3);
        for (int s = 0; s < (section_count == 0 ? 1 : section_count); ++s) {
            sections.push_back(section_count == 0 ? "" : name('S'));
            paragraphs.emplace_back();
            const int k = in.below(3) + (section_count == 0 ? 1 : 0);
            for (int i = 0; i < k; ++i) paragraphs.back().push_back(name('P'));
        }
        std::vector<std::string> targets;
        for (size_t s = 0; s < sections.size(); ++s) {
            if (!sections[s].empty()) targets.push_back(sections[s]);
            targets.insert(targets.end(), paragraphs[s].begin(), paragraphs[s].end());
        }
        maybe_comment();
        area_a("PROCEDURE DIVISION.");
        if (in.chance(4)) declaratives(index, targets);
        else if (in.chance(3)) sentences(index, "", targets);
        for (size_t s = 0; s < sections.size(); ++s) {
            std::string current;
            if (!sections[s].empty()) {
                maybe_comment();
                area_a(sections[s] + " SECTION.");
                program_at(index).procedures.push_back(expected_procedure{procedure_kind::section, sections[s], "", false});
                current = sections[s];
                if (in.chance(3)) sentences(index, current, targets);
            }
            for (const std::string& p : paragraphs[s]) {
                paragraph(index, current, p, targets);
                if (in.chance(6)) copied_paragraphs(index, current);
            }
        }
    }

    void program(int parent, int depth, bool last) {
        const int index = static_cast<int>(out.facts.programs.size());
        out.facts.programs.emplace_back();
        expected_program& p = program_at(index);
        p.parent = parent;
        p.depth = depth;
        maybe_comment();
        area_a(in.chance(4) ? "ID DIVISION." : "IDENTIFICATION DIVISION.");
        std::string written;
        if (in.chance(5)) {
            const auto lit = literal();
            written = lit.first;
            p.name = lit.second;
            p.name_literal = true;
        } else {
            written = p.name = name('G');
        }
        std::vector<std::string> id{"PROGRAM-ID.", written};
        if (depth > 0 && in.chance(2)) {
            id.insert(id.end(), {"IS", "COMMON", "PROGRAM"});
            p.common = true;
        } else if (in.chance(4)) {
            id.insert(id.end(), {"IS", "INITIAL"});
            p.initial = true;
        }
        id.back() += ".";
        area_a_words(id);
        if (in.chance(3)) {
            std::string entry = "       AUTHOR. " + literal().first;
            entry += " " + dbcs() + ".";
            line(entry, false, false);
            if (in.chance(2)) line("           " + dbcs() + " and \"so on", false, false);
        }
        if (in.chance(2)) area_a("ENVIRONMENT DIVISION.");
        data_division(index);
        procedure_division(index);
        if (depth < 2) {
            const int contained = in.below(3);
            for (int i = 0; i < contained; ++i) program(index, depth + 1, false);
        }
        const expected_program& q = program_at(index);
        if (!last || !in.chance(3)) {
            area_a("END PROGRAM " + (q.name_literal ? written : flipped_or_kept(q.name)) + ".");
            program_at(index).ended = true;
        }
    }

    std::string flipped_or_kept(const std::string& n) { return in.chance(3) ? flipped_case(n) : n; }
};

}  // namespace

const std::vector<std::pair<std::string, std::string>>& fixed_members() {
    static const std::vector<std::pair<std::string, std::string>> members = {
        {"WSREC", "       01  WS-REC.\n           05  WS-F PIC X(4).\n"},
        {"PROCM", "      *  copied paragraphs\n       M-PARA.\n           PERFORM M-NEXT\n           COPY INNERM.\n"
                  "           CALL \"MSUB\".\n       M-NEXT.\n           GO TO M-PARA.\n"},
        {"INNERM", "           CALL 'INNER' USING WS-F\n"},
        {"RPLM", std::string("           PERFORM ") + replaced_name + "\n"},
    };
    return members;
}

written_source write_programs(byte_source& in) {
    writer w(in);
    const int count = 1 + in.below(2);
    for (int i = 0; i < count; ++i) w.program(-1, 0, i == count - 1);
    return std::move(w.out);
}

std::string joined(const std::vector<written_line>& lines) {
    std::string out;
    for (const written_line& l : lines) {
        out += l.text;
        out += '\n';
    }
    return out;
}

}  // namespace cobol_fuzz
